// Experiences: the records the builder edits, publishing and archiving, the
// built-in templates and the monetization ad units; and the public scan
// landing page, rendered with the same renderer as the builder's preview. The
// destination allowlist the landing page checks against is the integrations
// family's (/quorin/allowlist is served there).
//
//   GET  /quorin/experiences                  list (archived ones too)
//   POST /quorin/experiences                  { name, tree } → the new record (201)
//   PUT  /quorin/experiences/{id}             { name, tree } → the saved record
//   PUT  /quorin/experiences/{id}/publish     → { experience, warnings }
//   PUT  /quorin/experiences/{id}/archive     → the archived record
//   GET  /quorin/experiences/templates        built-in templates
//   POST /quorin/experiences/from-template    { templateId, name } → the new record (201)
//   GET  /monetization/ad-units               the enterprise's ad units
//
// Outside /api/v1, without sign-in (what a consumer's phone opens):
//   GET  /q/{token}   the scan landing page of a code: the access gate and the
//                     live routing set decide first (blocked, redirected, or
//                     which experience); a url binding redirects
//   GET  /e/{id}      the hosted link of a published experience
import type { Context } from "hono";
import type { IncomingMessage } from "node:http";
import { destinationAllowed, renderPage, type VisitContext } from "../../../../contract/experience/index.ts";
import type { ExperienceTree } from "../../../../contract/experiences.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, requestOrigin, str } from "../../http.ts";
import { codePlatform } from "../code-platform/store.ts";
import { allowlistDomains, integrations } from "../integrations/store.ts";
import { judgeScan } from "../routing/scan.ts";
import {
  checkPublishable,
  ensureExperiences,
  experiencesOf,
  findExperience,
  freshCopy,
  landingExperience,
  publicExperience,
  readTree,
  requireExperience,
  templateById,
  unknownModules,
  type ExperienceRecord,
} from "./store.ts";
import { TEMPLATES } from "./seed.ts";

export const SCOPES = {
  create: "quorin:experience:create",
  update: "quorin:experience:update",
  manage: "quorin:experience:manage",
} as const;

export function register(api: SimApp, ctx: SimContext): void {
  ensureExperiences(ctx);
  codePlatform.register(ctx);
  integrations.register(ctx);
  const org = (c: Context) => experiencesOf(ctx, authOf(c).orgId);
  const name = (body: Record<string, unknown>) => str(body, "name", { required: true, max: 100 });

  api.get("/quorin/experiences", (c) => c.json(org(c).experiences.map(publicExperience)));

  api.get("/quorin/experiences/templates", (c) => c.json(TEMPLATES));

  api.post("/quorin/experiences/from-template", requireScope(SCOPES.create), async (c) => {
    const body = await readJsonObject(c);
    const templateId = str(body, "templateId", { required: true, max: 100 });
    const template = templateById(templateId);
    if (!template) fail(404, `模板 ${templateId} 不存在`);
    const record = create(ctx, name(body), freshCopy(template.tree));
    org(c).experiences.push(record);
    return c.json(publicExperience(record), 201);
  });

  api.post("/quorin/experiences", requireScope(SCOPES.create), async (c) => {
    const body = await readJsonObject(c);
    const record = create(ctx, name(body), readTree(body.tree ?? { nodes: [] }));
    org(c).experiences.push(record);
    return c.json(publicExperience(record), 201);
  });

  api.put("/quorin/experiences/:id/publish", requireScope(SCOPES.manage), (c) => {
    const o = org(c);
    const e = requireExperience(o, c.req.param("id"));
    if (e.status === "archived") fail(409, "体验已归档,不能发布");
    checkPublishable(o, e.tree);
    e.status = "published";
    e.version += 1;
    e.publishedAt = e.updatedAt = ctx.nowIso();
    e.publishedTree = structuredClone(e.tree);
    return c.json({ experience: publicExperience(e), warnings: unknownModules(e.tree) });
  });

  api.put("/quorin/experiences/:id/archive", requireScope(SCOPES.manage), (c) => {
    const e = requireExperience(org(c), c.req.param("id"));
    if (e.status === "archived") fail(409, "体验已归档");
    e.status = "archived";
    e.updatedAt = ctx.nowIso();
    delete e.publishedTree;
    return c.json(publicExperience(e));
  });

  api.put("/quorin/experiences/:id", requireScope(SCOPES.update), async (c) => {
    const e = requireExperience(org(c), c.req.param("id"));
    if (e.status === "archived") fail(409, "体验已归档,不能修改");
    const body = await readJsonObject(c);
    e.name = name(body);
    // A published experience stays published; scans keep the last published tree.
    e.tree = readTree(body.tree);
    e.updatedAt = ctx.nowIso();
    return c.json(publicExperience(e));
  });

  api.get("/monetization/ad-units", (c) => c.json(org(c).adUnits));

  registerLanding(ctx);
}

function create(ctx: SimContext, name: string, tree: ExperienceTree): ExperienceRecord {
  const at = ctx.nowIso();
  return { id: ctx.store.nextId("exp"), name, tree, status: "draft", version: 0, createdAt: at, updatedAt: at };
}

// ---- the public landing page ----------------------------------------------

const FALLBACK: ExperienceTree = { nodes: [{ id: "n_fallback", type: "Text", props: { text: "品牌暂未配置落地页" } }] };
const UNKNOWN_CODE: ExperienceTree = {
  nodes: [{ id: "n_unknown", type: "Text", props: { text: "未找到该码,请谨防仿冒商品" } }],
};

function visitLang(c: Context): string | undefined {
  const wanted = c.req.query("lang") ?? c.req.header("accept-language")?.split(",")[0]?.split(";")[0]?.trim();
  return wanted && /^[A-Za-z]{2,8}(?:-[A-Za-z0-9]{1,8})*$/.test(wanted) ? wanted : undefined;
}

function landing(c: Context, tree: ExperienceTree, visit: VisitContext, status: 200 | 403 | 404 = 200) {
  const { html } = renderPage(tree, visit);
  const csp = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)?.[1]?.replace(/&#39;/g, "'") ?? "";
  c.header("Content-Security-Policy", csp);
  c.header("X-Content-Type-Options", "nosniff");
  c.header("Referrer-Policy", "no-referrer");
  c.header("Cache-Control", "no-store");
  return c.html(html, status);
}

function stopped(title: string, reason?: string): ExperienceTree {
  return {
    nodes: [
      { id: "n_stop", type: "Text", props: { text: title } },
      ...(reason ? [{ id: "n_reason", type: "Text", props: { text: reason } }] : []),
    ],
  };
}

/** The caller's address as the socket reports it (never a forwarded header a client could forge). */
function remoteAddress(c: Context): string | undefined {
  type Bindings = { incoming?: IncomingMessage; server?: { incoming?: IncomingMessage } } | undefined;
  const env = c.env as Bindings;
  const address = (env?.incoming ?? env?.server?.incoming)?.socket.remoteAddress;
  return address?.startsWith("::ffff:") ? address.slice(7) : address;
}

function registerLanding(ctx: SimContext): void {
  const visitOf = (c: Context, orgId: string): VisitContext => {
    const enterprise = ctx.store.core.enterprises.get(orgId);
    const region = c.req.query("region");
    const lang = visitLang(c);
    return {
      allow: allowlistDomains(ctx, orgId),
      brand: { name: enterprise?.name },
      apiBase: `${requestOrigin(c)}/api/v1`,
      ent: orgId,
      ...(lang ? { lang } : {}),
      ...(region ? { region } : {}),
    };
  };

  ctx.root.get("/q/:token", (c) => {
    const token = c.req.param("token");
    const owner = [...ctx.store.core.enterprises.keys()].find((id) => codePlatform.of(ctx, id).codes.hasCode(token));
    if (!owner) return landing(c, UNKNOWN_CODE, { verify: { verdict: "invalid" }, lang: visitLang(c) }, 404);
    const codes = codePlatform.of(ctx, owner).codes;
    const before = codes.getCode(token);
    const allow = allowlistDomains(ctx, owner);
    const region = c.req.query("region");
    // The edge judges the visitor before anything is shown: the gate, then the routing rules.
    const decision = judgeScan(ctx, owner, before.token, {
      ip: remoteAddress(c),
      userAgent: c.req.header("user-agent"),
      lang: visitLang(c),
      ...(region ? { region } : {}),
    });
    const gate = decision.gate.outcome;
    if (gate.kind !== "allow") {
      // A cloak address is checked again here: the allowlist may have shrunk since the policy was saved.
      if (gate.kind === "deny" && gate.url && destinationAllowed(gate.url, allow)) return c.redirect(gate.url, 302);
      return landing(
        c,
        stopped(gate.kind === "challenge" ? "请完成验证后再试" : "访问受限", gate.reason),
        visitOf(c, owner),
        403,
      );
    }
    codes.scan(token, { channel: "qr" });
    if (before.status !== "void" && before.resolutionType === "url" && before.targetUrl)
      return c.redirect(before.targetUrl, 302);
    const verify = { verdict: before.status === "void" ? "invalid" : "genuine", status: before.status };
    const org = experiencesOf(ctx, owner);
    const routed = decision.routing?.outcome;
    if (routed?.kind === "redirect" && routed.url && destinationAllowed(routed.url, allow))
      return c.redirect(routed.url, 302);
    const chosen =
      routed?.kind === "experience" ? org.experiences.find((e) => e.id === routed.ref && e.publishedTree) : undefined;
    // Campaign and live AI outcomes have no landing of their own here: the enterprise's default page.
    const exp = chosen ?? landingExperience(org);
    return landing(c, exp?.publishedTree ?? FALLBACK, { ...visitOf(c, owner), token: before.token, verify });
  });

  ctx.root.get("/e/:id", (c) => {
    const found = findExperience(ctx, c.req.param("id"));
    if (!found || found.record.status !== "published" || !found.record.publishedTree)
      return landing(c, FALLBACK, {}, 404);
    return landing(c, found.record.publishedTree, visitOf(c, found.orgId));
  });
}
