// Experiences of each enterprise, with its monetization ad units. Publishing snapshots the tree (what the scan edge
// serves until the next publish); archiving withdraws the snapshot.
import { randomUUID } from "node:crypto";
import type { AdUnitWire, Experience, ExperienceNode, ExperienceTree } from "../../../../contract/experiences.ts";
import { MODULE_TYPES } from "../../../../contract/experience/types.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { seedDemoExperiences, TEMPLATES } from "./seed.ts";

export interface ExperienceRecord extends Experience {
  status: "draft" | "published" | "archived";
  createdAt: string;
  updatedAt: string;
  /** The tree as last published: what scans render. */
  publishedTree?: ExperienceTree;
}

export interface OrgExperiences {
  experiences: ExperienceRecord[];
  adUnits: AdUnitWire[];
}

export const experiences = enterpriseState<OrgExperiences>("experiences", {
  empty: () => ({ experiences: [], adUnits: [] }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedDemoExperiences(s) } }),
});

/** Registers the slice (idempotent). */
export function ensureExperiences(ctx: SimContext): void {
  experiences.register(ctx);
}

export function experiencesOf(ctx: SimContext, orgId: string): OrgExperiences {
  return experiences.of(ctx, orgId);
}

/** The enterprise owning an experience id (for the public hosted link). */
export function findExperience(ctx: SimContext, id: string): { orgId: string; record: ExperienceRecord } | undefined {
  for (const orgId of ctx.store.core.enterprises.keys()) {
    const record = experiences.of(ctx, orgId).experiences.find((e) => e.id === id);
    if (record) return { orgId, record };
  }
  return undefined;
}

export function publicExperience(e: ExperienceRecord): Experience {
  const { publishedTree: _p, createdAt: _c, ...wire } = e;
  return { ...wire, updatedAt: e.updatedAt };
}

export function requireExperience(org: OrgExperiences, id: string): ExperienceRecord {
  const e = org.experiences.find((x) => x.id === id);
  if (!e) fail(404, `体验 ${id} 不存在`);
  return e;
}

const MAX_TREE_BYTES = 256 * 1024;
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function checkNodes(value: unknown, at: string): ExperienceNode[] {
  if (!Array.isArray(value)) fail(400, `${at} 必须是模块列表`);
  value.forEach((n, i) => {
    if (!isRecord(n)) fail(400, `${at}[${i}] 必须是对象`);
    if (typeof n.id !== "string" || !n.id) fail(400, `${at}[${i}].id 必须是文本`);
    if (typeof n.type !== "string" || !n.type) fail(400, `${at}[${i}].type 必须是文本`);
    if (n.props !== undefined && !isRecord(n.props)) fail(400, `${at}[${i}].props 必须是对象`);
    if (n.visibility !== undefined && !isRecord(n.visibility)) fail(400, `${at}[${i}].visibility 必须是对象`);
    if (n.children !== undefined) checkNodes(n.children, `${at}[${i}].children`);
  });
  return value as ExperienceNode[];
}

/** A tree as sent by a client: nodes required; variants and i18n kept when well formed. */
export function readTree(value: unknown): ExperienceTree {
  if (!isRecord(value)) fail(400, "tree 必须是对象");
  if (JSON.stringify(value).length > MAX_TREE_BYTES) fail(413, "体验内容过大");
  const tree: ExperienceTree = { nodes: checkNodes(value.nodes, "tree.nodes") };
  if (value.variants !== undefined) {
    if (!Array.isArray(value.variants)) fail(400, "tree.variants 必须是列表");
    tree.variants = value.variants.map((v, i) => {
      if (!isRecord(v) || typeof v.id !== "string") fail(400, `tree.variants[${i}] 需要 id`);
      if (v.weight !== undefined && (typeof v.weight !== "number" || !Number.isFinite(v.weight)))
        fail(400, `tree.variants[${i}].weight 必须是数字`);
      return { ...v, id: v.id, nodes: checkNodes(v.nodes, `tree.variants[${i}].nodes`) };
    });
  }
  if (value.i18n !== undefined) {
    if (!isRecord(value.i18n) || !Object.values(value.i18n).every(isRecord))
      fail(400, "tree.i18n 必须是 语言 → 文案 的对象");
    tree.i18n = value.i18n as ExperienceTree["i18n"];
  }
  return tree;
}

const KNOWN = new Set<string>(MODULE_TYPES);

/** Top-level modules of unknown type, base and variants: the renderer skips (downgrades) these. */
export function unknownModules(tree: ExperienceTree): number {
  const lists = [tree.nodes, ...(tree.variants ?? []).map((v) => v.nodes)];
  return lists.reduce((n, nodes) => n + nodes.filter((x) => !KNOWN.has(x.type)).length, 0);
}

function allNodes(tree: ExperienceTree): ExperienceNode[] {
  const out: ExperienceNode[] = [];
  const walk = (nodes: ExperienceNode[]) => {
    for (const n of nodes) {
      out.push(n);
      if (n.children) walk(n.children);
    }
  };
  walk(tree.nodes);
  for (const v of tree.variants ?? []) walk(v.nodes);
  return out;
}

/** Publish-time checks: every ad slot with a unit id must use one of the enterprise's enabled units. */
export function checkPublishable(org: OrgExperiences, tree: ExperienceTree): void {
  for (const n of allNodes(tree)) {
    if (n.type !== "AdSlot") continue;
    const unit = n.props?.ad_unit_id;
    if (unit === undefined || unit === "") continue;
    const owned = org.adUnits.find((u) => u.id === unit);
    if (!owned) fail(400, `广告位 ${String(unit)} 不属于本企业`);
    if (owned.enabled === false) fail(400, `广告位 ${String(unit)} 已停用`);
  }
}

export function templateById(id: string) {
  return TEMPLATES.find((t) => t.id === id);
}

/** A template's tree with fresh module ids, so two experiences never share one. */
export function freshCopy(tree: ExperienceTree): ExperienceTree {
  const renew = (nodes: ExperienceNode[]): ExperienceNode[] =>
    nodes.map((n) => ({
      ...structuredClone(n),
      id: `n_${randomUUID().slice(0, 8)}`,
      ...(n.children ? { children: renew(n.children) } : {}),
    }));
  return {
    ...structuredClone(tree),
    nodes: renew(tree.nodes),
    ...(tree.variants
      ? { variants: tree.variants.map((v) => ({ ...structuredClone(v), nodes: renew(v.nodes) })) }
      : {}),
  };
}

/** The published experience a scan of the enterprise's codes lands on: the one published last. */
export function landingExperience(org: OrgExperiences): ExperienceRecord | undefined {
  return org.experiences
    .filter((e) => e.status === "published" && e.publishedTree)
    .sort((a, b) => (b.publishedAt ?? "").localeCompare(a.publishedAt ?? ""))[0];
}
