// White-label scan domains: list, add, verify, refresh the certificate, delete.
import { requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { readJsonObject, str } from "../../http.ts";
import { codePlatform, platformOf } from "../code-platform/store.ts";

const MANAGE = "quorin:domain:manage";

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  const D = (c: Parameters<typeof platformOf>[1]) => platformOf(ctx, c).domains;

  api.get("/quorin/domains", (c) => c.json(D(c).list()));

  api.post("/quorin/domains", requireScope(MANAGE), async (c) => {
    const body = await readJsonObject(c);
    return c.json(D(c).add(str(body, "hostname", { required: true, max: 253 })), 201);
  });

  api.post("/quorin/domains/:id/verify", requireScope(MANAGE), (c) => c.json(D(c).verify(c.req.param("id"))));

  api.post("/quorin/domains/:id/refresh", requireScope(MANAGE), (c) => c.json(D(c).refresh(c.req.param("id"))));

  api.delete("/quorin/domains/:id", requireScope(MANAGE), (c) => {
    D(c).remove(c.req.param("id"));
    return c.json({ ok: true });
  });
}
