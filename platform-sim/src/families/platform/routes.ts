// Platform services the console shell needs: the product access check and
// the release train.
import { authOf, hasProductGrant, NO_GRANT_MESSAGE } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail } from "../../http.ts";

/** Products this platform serves; the access check knows no others. */
export const KNOWN_PRODUCTS = ["quorin", "launcher"] as const;

export function register(api: SimApp, ctx: SimContext): void {
  const { store } = ctx;

  // Read live from the membership, not from the token: a grant withdrawn
  // after sign-in takes effect at the next check.
  api.get("/platform/products/:productId/access", (c) => {
    const auth = authOf(c);
    const productId = c.req.param("productId");
    if (!(KNOWN_PRODUCTS as readonly string[]).includes(productId)) fail(404, `未知的应用: ${productId}`);
    if (!hasProductGrant(store, auth, productId)) fail(403, NO_GRANT_MESSAGE, { productId, authorized: false });
    return c.json({ productId, authorized: true, userId: auth.userId, orgId: auth.orgId });
  });

  api.get("/platform/release-train/current", (c) => {
    const channel = c.req.query("channel") || "stable";
    const train = store.core.releaseTrains.get(channel);
    if (!train) fail(404, `未知的发布通道: ${channel}`);
    return c.json(train);
  });
}
