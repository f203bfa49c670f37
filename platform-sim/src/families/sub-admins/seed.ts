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
