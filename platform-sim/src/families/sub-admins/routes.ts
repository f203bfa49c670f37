// Sub-administrator grants are read by effective permissions and data tiers;
// their pages and endpoints come with the sub-administrators page.
import type { SimApp, SimContext } from "../../context.ts";
import { subAdmins } from "./store.ts";

export function register(_api: SimApp, ctx: SimContext): void {
  subAdmins.register(ctx);
}
