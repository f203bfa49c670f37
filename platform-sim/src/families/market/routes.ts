// The agent market: skill store, agent store, connectors and job templates,
// and the skill packages the desktop installs into the runtime.
//
//   GET  /market/openclaw/store/skills/categories         category names
//   GET  /market/openclaw/store/skills?category=&q=&pageSize=   { items } (granted per enterprise)
//   GET  /market/openclaw/store/skills/{slug}             detail
//   POST /market/openclaw/store/skills/{slug}/install     { status: "granted" | "pending" }
//   POST /market/openclaw/store/skills/{slug}/uninstall   {}
//   GET  /market/openclaw/store/skills/{slug}/manifest    { slug, version, url, sha256, size } (granted only)
//   GET  /market/openclaw/store/skills/{slug}/package     the package bytes (granted only)
//   GET  /market/openclaw/agents                          agent listings
//   POST /market/openclaw/agents/install                  { listingId } → { agentId }
//   GET  /market/openclaw/store/connectors?category=&q=   { items }
//   GET  /market/openclaw/store/connectors/{platformId}   detail
//   POST /market/openclaw/store/connectors/{platformId}/connect   { skillSlug? }
//   GET  /market/openclaw/store/cron-templates            { items }
//   POST /market/openclaw/store/cron-templates/{id}/install       {}
//   POST /quorin/agent/runtime/skills/{slug}   the member's runtime loaded the skill (from the desktop)
//   POST /quorin/agent/runtime/skills/{slug}/remove
//
// Writes need quorin:agent:act. Ids in paths are matched against the
// catalogue, never used to build anything.
import { createHash } from "node:crypto";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, readJsonObject, str } from "../../http.ts";
import type { Store } from "../../state.ts";
import { AGENT_LISTINGS, CONNECTORS, CONNECTOR_SKILLS, CRON_TEMPLATES, SKILLS, SKILL_CATEGORIES } from "./seed.ts";
import { marketState, runtimeSkillsOf } from "./store.ts";

const ACT = "quorin:agent:act";
export const SKILL_VERSION = "1.0.0";

const switches = new WeakMap<Store, { corruptSkillPackage: boolean }>();
export function marketSwitches(ctx: SimContext) {
  let s = switches.get(ctx.store);
  if (!s) switches.set(ctx.store, (s = { corruptSkillPackage: false }));
  return s;
}

const allSkills = () => [...SKILLS, ...CONNECTOR_SKILLS];

export function skillPackage(slug: string): Buffer {
  const skill = allSkills().find((s) => s.slug === slug)!;
  return Buffer.from(JSON.stringify({ slug, version: SKILL_VERSION, name: skill.title }, null, 2) + "\n");
}

export function register(api: SimApp, ctx: SimContext): void {
  marketState.register(ctx);
  const state = (orgId: string) => marketState.of(ctx, orgId);
  const skillOf = (slug: string, all = false) => {
    const s = (all ? allSkills() : SKILLS).find((x) => x.slug === slug);
    if (!s) fail(404, "技能不存在");
    return s;
  };
  const listing = (orgId: string, s: (typeof SKILLS)[number]) => ({
    slug: s.slug,
    title: s.title,
    briefIntro: s.briefIntro,
    coverUrl: s.coverUrl,
    installCount: s.installCount,
    category: s.category,
    granted: state(orgId).granted.has(s.slug),
  });
  const matches = (q: string | undefined, ...texts: string[]) => !q || texts.some((t) => t.includes(q));

  api.get("/market/openclaw/store/skills/categories", (c) => c.json(SKILL_CATEGORIES));
  api.get("/market/openclaw/store/skills", (c) => {
    const { orgId } = authOf(c);
    const category = c.req.query("category");
    const q = c.req.query("q")?.trim();
    const size = Math.min(100, Math.max(1, Number(c.req.query("pageSize")) || 48));
    const items = SKILLS.filter((s) => (!category || s.category === category) && matches(q, s.title, s.briefIntro))
      .slice(0, size)
      .map((s) => listing(orgId, s));
    return c.json({ items });
  });
  api.get("/market/openclaw/store/skills/:slug", (c) => {
    const s = skillOf(c.req.param("slug"));
    return c.json({
      ...listing(authOf(c).orgId, s),
      developer: s.developer,
      applicableScenarios: s.applicableScenarios,
    });
  });
  api.post("/market/openclaw/store/skills/:slug/install", requireScope(ACT), (c) => {
    const s = skillOf(c.req.param("slug"), true);
    const st = state(authOf(c).orgId);
    if (s.needsApproval && !st.granted.has(s.slug)) {
      st.pendingGrants.add(s.slug);
      return c.json({ status: "pending" });
    }
    st.granted.add(s.slug);
    return c.json({ status: "granted" });
  });
  api.post("/market/openclaw/store/skills/:slug/uninstall", requireScope(ACT), (c) => {
    const s = skillOf(c.req.param("slug"), true);
    state(authOf(c).orgId).granted.delete(s.slug);
    return c.json({});
  });
  const grantedSkill = (orgId: string, slug: string) => {
    const s = skillOf(slug, true);
    if (!state(orgId).granted.has(s.slug)) fail(403, "该技能未授权给本企业");
    return s;
  };
  api.get("/market/openclaw/store/skills/:slug/manifest", (c) => {
    const s = grantedSkill(authOf(c).orgId, c.req.param("slug"));
    const bytes = skillPackage(s.slug);
    return c.json({
      slug: s.slug,
      version: SKILL_VERSION,
      url: `/api/v1/market/openclaw/store/skills/${s.slug}/package`,
      sha256: createHash("sha256").update(bytes).digest("hex"),
      size: bytes.length,
    });
  });
  api.get("/market/openclaw/store/skills/:slug/package", (c) => {
    const s = grantedSkill(authOf(c).orgId, c.req.param("slug"));
    let bytes = skillPackage(s.slug);
    if (marketSwitches(ctx).corruptSkillPackage) bytes = Buffer.concat([bytes, Buffer.from("tampered")]);
    return c.body(new Uint8Array(bytes), 200, { "Content-Type": "application/octet-stream" });
  });

  api.get("/market/openclaw/agents", (c) => {
    const st = state(authOf(c).orgId);
    return c.json(AGENT_LISTINGS.map(({ agentId, ...l }) => ({ ...l, installed: st.agents.has(agentId) })));
  });
  api.post("/market/openclaw/agents/install", requireScope(ACT), async (c) => {
    const body = await readJsonObject(c);
    const id = str(body, "listingId", { required: true });
    const l = AGENT_LISTINGS.find((x) => x.id === id);
    if (!l) fail(404, "Agent 不存在");
    state(authOf(c).orgId).agents.add(l.agentId);
    return c.json({ agentId: l.agentId });
  });

  const connectorOf = (id: string) => {
    const x = CONNECTORS.find((k) => k.platformId === id);
    if (!x) fail(404, "连接器不存在");
    return x;
  };
  api.get("/market/openclaw/store/connectors", (c) => {
    const category = c.req.query("category");
    const q = c.req.query("q")?.trim();
    const items = CONNECTORS.filter(
      (x) => (!category || x.categories.includes(category)) && matches(q, x.name, x.description),
    ).map(({ platformId, name, description, iconUrl, categories }) => ({
      platformId,
      name,
      description,
      iconUrl,
      categories,
    }));
    return c.json({ items });
  });
  api.get("/market/openclaw/store/connectors/:id", (c) => c.json(connectorOf(c.req.param("id"))));
  api.post("/market/openclaw/store/connectors/:id/connect", requireScope(ACT), (c) => {
    const x = connectorOf(c.req.param("id"));
    state(authOf(c).orgId).connected.add(x.platformId);
    return c.json(x.skillSlug ? { skillSlug: x.skillSlug } : {});
  });

  api.get("/market/openclaw/store/cron-templates", (c) => c.json({ items: CRON_TEMPLATES }));
  api.post("/market/openclaw/store/cron-templates/:id/install", requireScope(ACT), (c) => {
    const t = CRON_TEMPLATES.find((x) => x.id === c.req.param("id"));
    if (!t) fail(404, "模板不存在");
    state(authOf(c).orgId).templatesUsed.push(t.id);
    return c.json({});
  });

  api.post("/quorin/agent/runtime/skills/:slug", requireScope(ACT), (c) => {
    const auth = authOf(c);
    const s = grantedSkill(auth.orgId, c.req.param("slug"));
    runtimeSkillsOf(ctx, auth.orgId, auth.userId).add(s.slug);
    return c.json({ slug: s.slug });
  });
  api.post("/quorin/agent/runtime/skills/:slug/remove", requireScope(ACT), (c) => {
    const auth = authOf(c);
    runtimeSkillsOf(ctx, auth.orgId, auth.userId).delete(c.req.param("slug"));
    return c.json({});
  });
}

/** Test switches: POST /__sim/market { corruptSkillPackage? }. */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/market", async (c) => {
    const body = await readJsonObject(c);
    const s = marketSwitches(ctx);
    const v = bool(body, "corruptSkillPackage");
    if (v !== undefined) s.corruptSkillPackage = v;
    return c.json(s);
  });
}

/** The skills a member's runtime reports beside its built-in ones. */
export function loadedSkills(ctx: SimContext, orgId: string, userId: string) {
  return [...runtimeSkillsOf(ctx, orgId, userId)].map((slug) => {
    const s = allSkills().find((x) => x.slug === slug);
    return { skillKey: slug, name: s?.title ?? slug, disabled: false, eligible: true, userInvocable: true };
  });
}
