// One member runs the warehouse module for the eastern region.
import { DAY, type SeedContext } from "../../state.ts";
import type { SubAdminsStore } from "./store.ts";

export function seedSubAdmins(s: SeedContext): SubAdminsStore {
  const userId = [...s.core.users.values()].find((u) => u.username === "member03")?.id;
  if (!userId) return { grants: [] };
  return {
    grants: [
      {
        id: s.prng.id("sag"),
        userId,
        moduleScopes: ["wms:*", "quorin:code:read"],
        dataScope: 3,
        managedDeptIds: [],
        managedShopIds: [],
        moduleDataScopes: { "wms:*": { dataScope: 2, managedDeptIds: ["12", "13"], managedShopIds: [] } },
        notes: "华东仓储上线期间代管",
        grantedAt: s.ago(15 * DAY),
      },
    ],
  };
}

/** Quick-fill templates the platform offers for new grants. */
export const SUB_ADMIN_TEMPLATES = [
  {
    id: "tpl_code_ops",
    label: "码运营管理员",
    description: "发码、批次与绑定,限本部门及子部门",
    moduleScopes: ["quorin:code:*", "quorin:binding:*"],
    dataScope: 4,
  },
  {
    id: "tpl_team",
    label: "团队管理员",
    description: "成员、部门与角色管理,全部数据",
    moduleScopes: ["shared:team:*"],
    dataScope: 1,
  },
  {
    id: "tpl_marketing",
    label: "营销管理员",
    description: "活动与画像,指定部门 / 店铺",
    moduleScopes: ["quorin:campaign:*", "quorin:profile:*"],
    dataScope: 2,
  },
];
