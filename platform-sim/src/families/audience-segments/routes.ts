// Audience segments over the profiles, and profile tags.
//
//   GET    /quorin/segments                      active segments, newest first
//   POST   /quorin/segments                      { name, rules? }
//   PUT    /quorin/segments/{id}                 { name, rules } (the old count no longer holds)
//   DELETE /quorin/segments/{id}                 archives it
//   POST   /quorin/segments/{id}/materialize     evaluates the rules → { count }
//   POST   /quorin/segments/rfm/{profileId}/refresh  recomputes R, F, M tags
//   GET    /quorin/segments/tags/{profileId}     tag list
//   POST   /quorin/segments/tags/add             { profileId, tag, source }
//   DELETE /quorin/segments/tags/{profileId}/{tag}
import type { Context } from "hono";
import type { AttrCondition, SegmentRules, TagRules } from "../../../../contract/audience-segments.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import { cdp } from "../cdp/store.ts";
import { PROFILE_WRITE_SCOPES } from "../profiles/routes.ts";

const OPS = ["eq", "ne", "gt", "gte", "lt", "lte", "in", "contains", "exists"] as const;
const MAX_TAG = 64;

function tagList(v: unknown, key: string): string[] | undefined {
  if (v === undefined || v === null) return undefined;
  if (!Array.isArray(v) || v.some((t) => typeof t !== "string")) fail(400, `规则 tags.${key} 必须是文本列表`);
  const list = [...new Set((v as string[]).map((t) => t.trim()).filter(Boolean))];
  if (list.some((t) => t.length > MAX_TAG)) fail(400, `标签超过 ${MAX_TAG} 个字符`);
  return list.length ? list : undefined;
}

const scalar = (v: unknown) =>
  typeof v === "string" || (typeof v === "number" && Number.isFinite(v)) || typeof v === "boolean";

/** Checks and normalises a rules object; empty parts are dropped. */
export function readRules(raw: unknown): SegmentRules | undefined {
  if (raw === undefined || raw === null) return undefined;
  if (typeof raw !== "object" || Array.isArray(raw)) fail(400, "rules 必须是对象");
  const body = raw as JsonObject;
  const out: SegmentRules = {};
  if (body.tags !== undefined && body.tags !== null) {
    if (typeof body.tags !== "object" || Array.isArray(body.tags)) fail(400, "rules.tags 必须是对象");
    const t = body.tags as JsonObject;
    const tags: TagRules = {};
    for (const key of ["all", "any", "none"] as const) {
      const list = tagList(t[key], key);
      if (list) tags[key] = list;
    }
    if (Object.keys(tags).length) out.tags = tags;
  }
  if (body.attrs !== undefined && body.attrs !== null) {
    if (!Array.isArray(body.attrs)) fail(400, "rules.attrs 必须是列表");
    const attrs: AttrCondition[] = [];
    for (const c of body.attrs as unknown[]) {
      if (!c || typeof c !== "object" || Array.isArray(c)) fail(400, "属性条件必须是对象");
      const cond = c as JsonObject;
      const path = str(cond, "path", { required: true, max: 200 });
      if (!/^[A-Za-z_$][\w$]*(\.[A-Za-z_$][\w$]*)*$/.test(path)) fail(400, `属性路径无效: ${path}`);
      const op = str(cond, "op", { required: true, oneOf: OPS });
      const value = cond.value;
      if (op === "exists") {
        attrs.push({ path, op });
        continue;
      }
      if (op === "in") {
        if (!Array.isArray(value) || !value.every(scalar)) fail(400, `条件 ${path} 属于(多值)需要值列表`);
      } else if (op === "contains") {
        if (!(scalar(value) || (Array.isArray(value) && value.every(scalar)))) fail(400, `条件 ${path} 的值无效`);
      } else if (["gt", "gte", "lt", "lte"].includes(op)) {
        if (typeof value !== "number" || !Number.isFinite(value)) fail(400, `条件 ${path} 需要数字值`);
      } else if (!scalar(value)) {
        fail(400, `条件 ${path} 的值无效`);
      }
      attrs.push({ path, op, value: value as AttrCondition["value"] });
    }
    if (attrs.length) out.attrs = attrs;
  }
  return Object.keys(out).length ? out : undefined;
}

export function register(api: SimApp, ctx: SimContext): void {
  cdp.register(ctx);
  const store = (c: Context) => cdp.of(ctx, authOf(c).orgId);
  const write = requireScope(...PROFILE_WRITE_SCOPES);

  api.get("/quorin/segments", (c) =>
    c.json(
      store(c)
        .activeSegments()
        .sort((a, b) => b.createdAt - a.createdAt)
        .map(({ archivedAt: _a, ...s }) => s),
    ),
  );

  api.post("/quorin/segments", write, async (c) => {
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 80 });
    const rules = readRules(body.rules);
    const s = store(c);
    if (s.activeSegments().some((x) => x.name === name)) fail(409, `分群名「${name}」已存在`);
    const seg = { id: ctx.store.nextId("seg"), name, ...(rules ? { rules } : {}), createdAt: ctx.now() };
    s.segments.push(seg);
    return c.json(seg, 201);
  });

  api.put("/quorin/segments/:id", write, async (c) => {
    const s = store(c);
    const seg = s.segment(c.req.param("id"));
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 80 });
    if (s.activeSegments().some((x) => x.name === name && x.id !== seg.id)) fail(409, `分群名「${name}」已存在`);
    const rules = readRules(body.rules);
    seg.name = name;
    if (rules) seg.rules = rules;
    else delete seg.rules;
    // The old count was of the old rules.
    delete seg.memberCount;
    delete seg.materializedAt;
    return c.json(seg);
  });

  api.delete("/quorin/segments/:id", write, (c) => {
    const seg = store(c).segment(c.req.param("id"));
    seg.archivedAt = ctx.now();
    return c.body(null, 204);
  });

  api.post("/quorin/segments/:id/materialize", write, (c) =>
    c.json({ count: store(c).materialize(c.req.param("id")) }),
  );

  api.post("/quorin/segments/rfm/:profileId/refresh", write, (c) =>
    c.json(store(c).refreshRfm(ctx, authOf(c).orgId, c.req.param("profileId"))),
  );

  api.get("/quorin/segments/tags/:profileId", (c) => {
    const s = store(c);
    return c.json(s.tagsOf(s.profile(c.req.param("profileId")).id));
  });

  api.post("/quorin/segments/tags/add", write, async (c) => {
    const body = await readJsonObject(c);
    const profileId = str(body, "profileId", { required: true });
    const tag = str(body, "tag", { required: true, max: MAX_TAG });
    const source = str(body, "source", { max: 20 }) ?? "manual";
    const s = store(c);
    s.addTag(profileId, tag, source);
    return c.json(s.tagsOf(profileId));
  });

  api.delete("/quorin/segments/tags/:profileId/:tag", write, (c) => {
    const s = store(c);
    const profileId = c.req.param("profileId");
    if (!s.removeTag(profileId, c.req.param("tag"))) fail(404, "该画像没有这个标签");
    return c.json(s.tagsOf(profileId));
  });
}
