// Trace chain of a code: list its nodes and add one; the chain of a SKU is the
// nodes of every code bound to one of its serialised items.
import { requireScope } from "../auth.ts";
import type { SimApp, SimContext } from "../context.ts";
import { fail, readJsonObject, str } from "../http.ts";
import { ensureCodePlatform } from "./code-platform.ts";
import { TRACE_STAGES } from "./code-store.ts";
import { platformOf } from "./codes.ts";

export function register(api: SimApp, ctx: SimContext): void {
  ensureCodePlatform(ctx);

  api.get("/quorin/trace/tokens/:token", (c) => c.json(platformOf(ctx, c).codes.traceNodes(c.req.param("token"))));

  api.post("/quorin/trace/nodes", requireScope("quorin:code:manage", "quorin:binding:create"), async (c) => {
    const body = await readJsonObject(c);
    const token = str(body, "token", { required: true, max: 100 });
    const stage = str(body, "stage", { required: true, oneOf: TRACE_STAGES });
    const data = body.data;
    if (data !== undefined && (data === null || typeof data !== "object" || Array.isArray(data))) fail(400, "data 必须是对象");
    const node = platformOf(ctx, c).codes.addTraceNode(token, stage, data as Record<string, unknown> | undefined);
    return c.json(node, 201);
  });

  api.get("/quorin/trace/skus/:skuId", (c) => {
    const { codes, catalog } = platformOf(ctx, c);
    const skuId = c.req.param("skuId");
    if (!catalog.getSku(skuId)) fail(404, `SKU ${skuId} 不存在`);
    const nodes = catalog.tokensOfSku(skuId).flatMap((t) => codes.traceNodes(t));
    return c.json(nodes.sort((a, b) => a.ts - b.ts));
  });
}
