// Role templates of the platform. The console uses them only to know which
// role names are retired; the simulator seeds and resets system roles from them.
import { ALL_SCOPE_NAMES, ENTERPRISE_GRANTABLE_SCOPE_NAMES, namespaceOfScope, SCOPES } from "./catalogue.ts";

export interface RetiredTemplate {
  since: string;
  useInstead: string;
}

export interface RoleTemplate {
  name: string;
  description: string;
  scopes: string[];
  preset?: "all";
  deprecated?: RetiredTemplate;
}

const VIEWER_BASELINE = ["shared:install:read", "shared:extension:read", "shared:skill:read", "platform:openclaw:read"];
const MEMBER_BASELINE = [...VIEWER_BASELINE, "shared:install:manage", "shared:extension:act", "shared:skill:act"];

export function isViewerTemplate(name: string): boolean {
  return name === "viewer" || name.endsWith("_viewer");
}

/** The template's scopes with the baseline every working role carries (none for platform_admin and retired ones). */
export function withBaseline(t: RoleTemplate): RoleTemplate {
  if (t.name === "platform_admin" || t.deprecated) return t;
  const baseline = isViewerTemplate(t.name) ? VIEWER_BASELINE : MEMBER_BASELINE;
  return { ...t, scopes: [...new Set([...t.scopes, ...baseline])] };
}

const inNamespace = (...namespaces: string[]) =>
  ALL_SCOPE_NAMES.filter((n) => namespaces.includes(namespaceOfScope(n)));
const inCategory = (...categories: string[]) =>
  SCOPES.filter((s) => categories.includes(s.category)).map((s) => s.name);
const reads = (names: readonly string[]) => names.filter((n) => n.endsWith(":read"));
const quorin = (...resources: string[]) =>
  inNamespace("quorin").filter((n) => resources.includes(n.split(":")[1] ?? ""));

const APP = "launcher:quorin:read";

const TEMPLATES: RoleTemplate[] = [
  { name: "platform_admin", description: "平台超级管理员", scopes: [...ALL_SCOPE_NAMES], preset: "all" },
  {
    name: "owner",
    description: "企业所有者,拥有全部企业权限",
    scopes: [...ENTERPRISE_GRANTABLE_SCOPE_NAMES],
    preset: "all",
  },
  {
    name: "enterprise_admin",
    description: "企业管理员:团队、设置、集成与本产品全部功能",
    scopes: [
      ...inNamespace("launcher", "shared", "shop", "quorin"),
      "platform:openclaw:read",
      "platform:openclaw:manage",
    ],
  },
  {
    name: "operator",
    description: "运营:发码、绑定、体验与活动的日常操作",
    scopes: [
      APP,
      ...quorin("code", "binding", "experience", "campaign", "routing", "accesscontrol").filter(
        (n) => !n.endsWith(":approve") && !n.endsWith(":manage"),
      ),
      "quorin:receipt:read",
      "quorin:agent:act",
    ],
  },
  {
    name: "product_manager",
    description: "产品经理:商品信息与码的绑定",
    scopes: [APP, ...inNamespace("pim"), "quorin:code:read", ...quorin("binding")],
  },
  {
    name: "purchasing_mgr",
    description: "采购经理:请购、采购订单与供应商",
    scopes: [...inCategory("erp-purchase"), ...reads(inCategory("erp-master")), "erp:supplier:update"],
  },
  {
    name: "cs_manager",
    description: "客服主管:工单、售后与小票复核",
    scopes: [APP, ...inCategory("crm-service", "oms-aftersale"), ...quorin("receipt"), "quorin:code:read"],
  },
  {
    name: "designer",
    description: "设计师:体验搭建与站点页面",
    scopes: [APP, ...inNamespace("studio"), ...quorin("experience")],
  },
  {
    name: "data_analyst",
    description: "数据分析师:看板、报表与只读业务数据",
    scopes: [APP, ...inNamespace("bi"), ...reads(inNamespace("quorin")), "shared:export:create"],
  },
  {
    name: "compliance_officer",
    description: "合规专员:审计日志、退订名单与只读业务数据",
    scopes: [APP, "shared:audit:read", "shared:audit:export", ...reads(inNamespace("quorin")), "quorin:profile:manage"],
  },
  { name: "viewer", description: "只读成员", scopes: [APP, ...reads(inNamespace("quorin"))] },
  { name: "finance_manager", description: "财务经理", scopes: [...inNamespace("finance")] },
  { name: "wms_manager", description: "仓储经理", scopes: [...inNamespace("wms")] },
  { name: "oms_specialist", description: "订单专员", scopes: [...inCategory("oms-order", "oms-fulfil")] },
  { name: "crm_manager", description: "客户经理", scopes: [...inNamespace("crm")] },
  { name: "hrm_specialist", description: "人事专员", scopes: [...inCategory("hrm-staff", "hrm-time")] },
  { name: "pim_manager", description: "商品主管", scopes: [...inNamespace("pim")] },
  {
    name: "card_specialist",
    description: "卡券专员",
    scopes: [...inCategory("card-issue", "card-redeem").filter((n) => n !== "card:secret:read")],
  },
];

const RETIRED_SINCE = "2026-06-15";

/** Retired templates: still found on old enterprises, each with its replacement. */
const RETIRED: Array<[name: string, description: string, useInstead: string]> = [
  ["admin", "管理员(旧)", "enterprise_admin"],
  ["member", "成员(旧)", "operator"],
  ["auditor", "审计员(旧)", "compliance_officer"],
  ["analyst", "分析师(旧)", "data_analyst"],
  ["readonly", "只读(旧)", "viewer"],
];

export const ROLES: readonly RoleTemplate[] = [
  ...TEMPLATES.map(withBaseline),
  ...RETIRED.map(([name, description, useInstead]) => ({
    name,
    description,
    scopes: [...(TEMPLATES.find((t) => t.name === useInstead)?.scopes ?? [])],
    deprecated: { since: RETIRED_SINCE, useInstead },
  })),
];

export const ENTERPRISE_ROLES: readonly string[] = TEMPLATES.map((t) => t.name).filter((n) => n !== "platform_admin");

export function isEnterpriseRole(name: string): boolean {
  return name === "platform_admin" || ENTERPRISE_ROLES.includes(name);
}

export function roleTemplate(name: string): RoleTemplate | undefined {
  return ROLES.find((t) => t.name === name);
}

/** The retirement of a role key, when its template is retired. */
export function retiredRole(name: string): RetiredTemplate | undefined {
  return roleTemplate(name)?.deprecated;
}
