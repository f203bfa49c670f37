// System roles from the platform's templates, with the settings the platform
// gives each (label, tier, masked fields), and the demo enterprise's roles.
import { ENTERPRISE_ROLES, roleTemplate } from "../../../../contract/admin/permissions/index.ts";
import { DAY, type SeedContext } from "../../state.ts";
import type { EnterpriseRole, RoleGrant, RolesStore } from "./store.ts";

interface SystemDefaults {
  label: string;
  dataScope: number;
  iconName: string;
  category: string;
  sensitiveFieldsExcluded?: string[];
}

const DEFAULTS: Record<string, SystemDefaults> = {
  owner: { label: "所有者", dataScope: 1, iconName: "Crown", category: "admin" },
  enterprise_admin: { label: "企业管理员", dataScope: 1, iconName: "ShieldCheck", category: "admin" },
  operator: { label: "运营", dataScope: 3, iconName: "Wrench", category: "business" },
  product_manager: { label: "产品经理", dataScope: 2, iconName: "Package", category: "business" },
  purchasing_mgr: {
    label: "采购经理",
    dataScope: 3,
    iconName: "ShoppingCart",
    category: "business",
    sensitiveFieldsExcluded: ["suppliers.contract_price"],
  },
  cs_manager: { label: "客服主管", dataScope: 3, iconName: "Headset", category: "business" },
  designer: { label: "设计师", dataScope: 4, iconName: "Palette", category: "business" },
  data_analyst: {
    label: "数据分析师",
    dataScope: 2,
    iconName: "ChartLine",
    category: "business",
    sensitiveFieldsExcluded: ["users.phone"],
  },
  compliance_officer: { label: "合规专员", dataScope: 1, iconName: "Scale", category: "business" },
  viewer: {
    label: "只读成员",
    dataScope: 5,
    iconName: "Eye",
    category: "basic",
    sensitiveFieldsExcluded: ["users.last_active_at"],
  },
  finance_manager: { label: "财务经理", dataScope: 2, iconName: "Wallet", category: "app" },
  wms_manager: { label: "仓储经理", dataScope: 3, iconName: "Warehouse", category: "app" },
  oms_specialist: { label: "订单专员", dataScope: 4, iconName: "ClipboardList", category: "app" },
  crm_manager: { label: "客户经理", dataScope: 3, iconName: "Contact", category: "app" },
  hrm_specialist: { label: "人事专员", dataScope: 3, iconName: "IdCard", category: "app" },
  pim_manager: { label: "商品主管", dataScope: 2, iconName: "Boxes", category: "app" },
  card_specialist: {
    label: "卡券专员",
    dataScope: 4,
    iconName: "CreditCard",
    category: "app",
    sensitiveFieldsExcluded: ["cards.secret"],
  },
  admin: { label: "管理员(旧)", dataScope: 1, iconName: "Shield", category: "legacy" },
  readonly: { label: "只读(旧)", dataScope: 5, iconName: "Eye", category: "legacy" },
};

/** The system roles every enterprise has. */
export const SYSTEM_ROLE_NAMES: readonly string[] = [...ENTERPRISE_ROLES];

/** What a system role looks like fresh from its template (also what a reset restores). */
export function systemRoleSettings(name: string) {
  const template = roleTemplate(name);
  const d = DEFAULTS[name] ?? { label: name, dataScope: 5, iconName: "KeyRound", category: "basic" };
  return {
    label: d.label,
    description: template?.description ?? "",
    category: d.category,
    iconName: d.iconName,
    dataScope: d.dataScope,
    sensitiveFieldsExcluded: [...(d.sensitiveFieldsExcluded ?? [])],
    scopes: [...(template?.scopes ?? [])],
  };
}

export function systemRole(name: string, id: string, createdAt: string): EnterpriseRole {
  return { id, name, isSystem: true, createdAt, ...systemRoleSettings(name) };
}

export function seedRoles(s: SeedContext): RolesStore {
  const created = s.ago(400 * DAY);
  // The demo enterprise predates the retirement of two templates and still has them.
  const system = [...SYSTEM_ROLE_NAMES, "admin", "readonly"].map((name) => systemRole(name, s.prng.id("rol"), created));
  const custom: EnterpriseRole[] = [
    {
      id: s.prng.id("rol"),
      name: "promo_temp",
      label: "促销临时工",
      description: "大促期间的临时运营,只能看活动与码",
      isSystem: false,
      category: "custom",
      iconName: "KeyRound",
      dataScope: 3,
      sensitiveFieldsExcluded: [],
      scopes: ["launcher:quorin:read", "quorin:campaign:read", "quorin:code:read"],
      createdAt: s.ago(30 * DAY),
    },
    {
      id: s.prng.id("rol"),
      name: "warehouse_audit",
      label: "仓储稽核",
      description: "",
      isSystem: false,
      category: "custom",
      iconName: "KeyRound",
      dataScope: 4,
      sensitiveFieldsExcluded: ["suppliers.contract_price"],
      scopes: ["wms:inventory:read", "wms:count:read", "wms:count:approve"],
      createdAt: s.ago(12 * DAY),
    },
  ];
  // Shop ids are the shops family's fixed seed ids.
  const grants: RoleGrant[] = [
    {
      id: s.prng.id("rrg"),
      roleKey: "operator",
      resourceType: "shop",
      resourceId: "shp_0001",
      createdAt: s.ago(20 * DAY),
    },
    {
      id: s.prng.id("rrg"),
      roleKey: "promo_temp",
      resourceType: "shop",
      resourceId: "shp_0003",
      createdAt: s.ago(9 * DAY),
    },
  ];
  return { roles: [...system, ...custom], grants };
}
