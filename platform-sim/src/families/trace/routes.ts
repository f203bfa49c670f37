// Trace chain of a code: list its nodes and add one; and the static,
// SKU-level origin data of a product.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { codePlatform, platformOf } from "../code-platform/store.ts";
import { TRACE_STAGES } from "../codes/store.ts";
import { skuStaticTrace, skuTrace } from "./store.ts";

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);

  api.get("/quorin/trace/tokens/:token", (c) => c.json(platformOf(ctx, c).codes.traceNodes(c.req.param("token"))));

  api.post("/quorin/trace/nodes", requireScope("quorin:code:manage", "quorin:binding:create"), async (c) => {
    const body = await readJsonObject(c);
    const token = str(body, "token", { required: true, max: 100 });
    const stage = str(body, "stage", { required: true, oneOf: TRACE_STAGES });
    const data = body.data;
    if (data !== undefined && (data === null || typeof data !== "object" || Array.isArray(data)))
      fail(400, "data 必须是对象");
    const node = platformOf(ctx, c).codes.addTraceNode(token, stage, data as Record<string, unknown> | undefined);
    return c.json(node, 201);
  });

  // The SKU's static origin data (field name to value), kept in store.ts.
  skuTrace.register(ctx);
  api.get("/quorin/trace/skus/:skuId", (c) => c.json(skuStaticTrace(ctx, authOf(c).orgId, c.req.param("skuId"))));
}
