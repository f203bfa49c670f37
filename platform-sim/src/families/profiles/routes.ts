// Unified consumer profiles.
//
//   GET  /quorin/profiles                    live profiles, most recently seen first
//   GET  /quorin/profiles/{id}               one profile
//   GET  /quorin/profiles/{id}/intent        weak intents
//   POST /quorin/profiles/{id}/intent        { kind, value }
//   POST /quorin/profiles/{id}/verify-quality { region? }
//   GET  /quorin/profiles/{id}/merges        { mergedIn, log }
//   POST /quorin/profiles/{childId}/unmerge  splits a merged child off
//
// Contact keys are personal data: only callers holding quorin:profile:read get them.
import type { Context } from "hono";
import type { MergeView } from "../../../../contract/profiles.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { readJsonObject, str } from "../../http.ts";
import { cdp, publicProfile } from "../cdp/store.ts";

export const PROFILE_READ_SCOPE = "quorin:profile:read";
/** Either scope lets a member change profiles, tags and segments. */
export const PROFILE_WRITE_SCOPES = ["quorin:profile:manage", "quorin:profile:act"] as const;
export const INTENT_KINDS = ["wishlist", "recently_viewed", "saved_cart"] as const;

export function register(api: SimApp, ctx: SimContext): void {
  cdp.register(ctx);
  const store = (c: Context) => cdp.of(ctx, authOf(c).orgId);
  const mayRead = (c: Context) => authOf(c).scopes.has(PROFILE_READ_SCOPE);

  api.get("/quorin/profiles", (c) =>
    c.json(
      store(c)
        .live()
        .sort((a, b) => b.lastSeen - a.lastSeen)
        .map((p) => publicProfile(p, mayRead(c))),
    ),
  );

  api.get("/quorin/profiles/:id", (c) => c.json(publicProfile(store(c).profile(c.req.param("id")), mayRead(c))));

  api.get("/quorin/profiles/:id/intent", (c) => {
    const s = store(c);
    const p = s.profile(c.req.param("id"));
    return c.json(s.intents.get(p.id) ?? []);
  });

  api.post("/quorin/profiles/:id/intent", requireScope(...PROFILE_WRITE_SCOPES), async (c) => {
    const s = store(c);
    const p = s.profile(c.req.param("id"));
    const body = await readJsonObject(c);
    const kind = str(body, "kind", { required: true, oneOf: INTENT_KINDS });
    const value = str(body, "value", { required: true, max: 200 });
    const list = s.intents.get(p.id) ?? [];
    list.unshift({ kind, value, ts: ctx.now() });
    s.intents.set(p.id, list);
    return c.json(list);
  });

  api.post("/quorin/profiles/:id/verify-quality", requireScope(...PROFILE_WRITE_SCOPES), async (c) => {
    const body = await readJsonObject(c);
    const region = str(body, "region", { max: 10 });
    return c.json(store(c).verifyQuality(c.req.param("id"), region));
  });

  api.get("/quorin/profiles/:id/merges", (c) => {
    const view = store(c).merges(c.req.param("id"));
    const withKeys = mayRead(c);
    return c.json({
      mergedIn: view.mergedIn.map((p) => ({ id: p.id, keys: withKeys ? { ...p.keys } : {} })),
      log: view.log,
    } satisfies MergeView);
  });

  api.post("/quorin/profiles/:id/unmerge", requireScope(...PROFILE_WRITE_SCOPES), (c) =>
    c.json(publicProfile(store(c).unmerge(c.req.param("id")), mayRead(c))),
  );
}
