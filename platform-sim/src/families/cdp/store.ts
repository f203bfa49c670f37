// Customer data of one enterprise, shared by the profile, segment and receipt
// families and read by campaigns: unified profiles (merged identities), their
// tags, weak intents and merge log, and the audience segments built over them.
// Segments are evaluated here, over the live profiles, when materialised.
import type { AttrCondition, AudienceSegment, SegmentRules } from "../../../../contract/audience-segments.ts";
import type { DataQuality, Intent, MergeLogEntry, Profile } from "../../../../contract/profiles.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { DAY } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { seedCdp } from "./seed.ts";

/** A profile as stored: the wire profile, the codes its scans were of, and where it was merged. */
export interface ProfileRecord extends Profile {
  firstSeen: number;
  lastSeen: number;
  /** Tokens of the codes this consumer scanned (real codes of the code platform). */
  codes: string[];
  /** Set while this profile is merged into another. */
  mergedInto?: string;
}

export interface TagRecord {
  tag: string;
  source: string;
  ts: number;
}

export interface SegmentRecord extends AudienceSegment {
  createdAt: number;
  archivedAt?: number;
}

export class CdpStore {
  profiles: ProfileRecord[] = [];
  tags = new Map<string, TagRecord[]>();
  intents = new Map<string, Intent[]>();
  mergeLog: MergeLogEntry[] = [];
  segments: SegmentRecord[] = [];

  constructor(
    readonly now: () => number,
    readonly newId: (prefix: string) => string,
  ) {}

  /** Profiles that stand on their own (merged children are part of their parent). */
  live(): ProfileRecord[] {
    return this.profiles.filter((p) => p.mergedInto === undefined);
  }

  profile(id: string): ProfileRecord {
    const p = this.profiles.find((x) => x.id === id);
    if (!p) fail(404, "画像不存在");
    return p;
  }

  tagsOf(profileId: string): string[] {
    return (this.tags.get(profileId) ?? []).map((t) => t.tag);
  }

  addTag(profileId: string, tag: string, source: string): void {
    this.profile(profileId);
    const list = this.tags.get(profileId) ?? [];
    if (!list.some((t) => t.tag === tag)) list.push({ tag, source, ts: this.now() });
    this.tags.set(profileId, list);
  }

  removeTag(profileId: string, tag: string): boolean {
    this.profile(profileId);
    const list = this.tags.get(profileId) ?? [];
    const next = list.filter((t) => t.tag !== tag);
    this.tags.set(profileId, next);
    return next.length !== list.length;
  }

  merges(profileId: string) {
    this.profile(profileId);
    return {
      mergedIn: this.profiles.filter((p) => p.mergedInto === profileId),
      log: this.mergeLog.filter((l) => l.fromProfile === profileId || l.intoProfile === profileId),
    };
  }

  /** Splits a wrongly merged child off: it stands alone again and takes its keys back. */
  unmerge(childId: string): ProfileRecord {
    const child = this.profile(childId);
    if (child.mergedInto === undefined) fail(409, "该画像未被合并,无需拆分");
    const parent = this.profile(child.mergedInto);
    for (const [k, v] of Object.entries(child.keys)) if (parent.keys[k] === v) delete parent.keys[k];
    parent.codes = parent.codes.filter((t) => !child.codes.includes(t));
    delete child.mergedInto;
    this.mergeLog.push({
      id: this.newId("mlg"),
      reason: "manual_unmerge",
      fromProfile: parent.id,
      intoProfile: child.id,
      ts: this.now(),
    });
    return child;
  }

  /** Merges `child` into `parent` (seed and identity resolution). */
  merge(childId: string, parentId: string, reason: string): void {
    const child = this.profile(childId);
    const parent = this.profile(parentId);
    child.mergedInto = parent.id;
    for (const [k, v] of Object.entries(child.keys)) parent.keys[k] ??= v;
    parent.codes = [...new Set([...parent.codes, ...child.codes])];
    this.mergeLog.push({
      id: this.newId("mlg"),
      reason,
      fromProfile: child.id,
      intoProfile: parent.id,
      ts: this.now(),
    });
  }

  /** Recomputes the R, F and M tags from the profile's scans and spend. */
  refreshRfm(ctx: SimContext, orgId: string, profileId: string): string[] {
    const p = this.profile(profileId);
    const { codes } = codePlatform.of(ctx, orgId);
    let scans = 0;
    let last = p.lastSeen;
    for (const token of p.codes) {
      if (!codes.hasCode(token)) continue;
      const list = codes.scans(token);
      scans += list.length;
      if (list[0] && list[0].ts > last) last = list[0].ts;
    }
    const days = (this.now() - last) / DAY;
    const spend = typeof p.attrs.totalSpend === "number" ? p.attrs.totalSpend : 0;
    const r = days <= 7 ? 5 : days <= 14 ? 4 : days <= 30 ? 3 : days <= 60 ? 2 : 1;
    const f = scans >= 8 ? 5 : scans >= 5 ? 4 : scans >= 3 ? 3 : scans >= 2 ? 2 : 1;
    const m = spend >= 2000 ? 5 : spend >= 1000 ? 4 : spend >= 500 ? 3 : spend >= 100 ? 2 : 1;
    const kept = (this.tags.get(profileId) ?? []).filter((t) => !/^[RFM]\d+$/i.test(t.tag));
    const ts = this.now();
    const fresh = [`R${r}`, `F${f}`, `M${m}`].map((tag) => ({ tag, source: "rfm", ts }));
    this.tags.set(profileId, [...kept, ...fresh]);
    p.attrs.scanCount = scans;
    return fresh.map((t) => t.tag);
  }

  /** A deterministic check of the strong contact keys (no outside service here). */
  verifyQuality(profileId: string, region?: string): DataQuality {
    const p = this.profile(profileId);
    const email = p.keys.email;
    const phone = p.keys.phone;
    const deliverable = email === undefined ? undefined : !/@(bounce|invalid)\./i.test(email);
    const exists = phone === undefined ? undefined : /^\+?\d{7,15}$/.test(phone.replace(/[\s-]/g, ""));
    const registered = exists === undefined ? undefined : exists && phone!.startsWith("+");
    const checks = [deliverable, exists, registered].filter((c) => c !== undefined);
    const passed = checks.filter(Boolean).length;
    const quality: DataQuality = {
      qualityScore: checks.length === 0 ? 0 : Math.round((passed / checks.length) * 100),
      checks: {
        email: deliverable === undefined ? {} : { deliverable },
        phone: exists === undefined ? {} : { exists },
        whatsapp: registered === undefined ? {} : { registered },
      },
      invalidContact: deliverable === false || exists === false,
      checkedAt: this.now(),
      ...(region ? { region } : {}),
    };
    p.attrs.dataQuality = quality;
    if (quality.invalidContact) {
      const risk = new Set(p.attrs.riskTags ?? []);
      risk.add("invalid_contact");
      p.attrs.riskTags = [...risk];
    }
    return quality;
  }

  activeSegments(): SegmentRecord[] {
    return this.segments.filter((s) => s.archivedAt === undefined);
  }

  segment(id: string): SegmentRecord {
    const s = this.activeSegments().find((x) => x.id === id);
    if (!s) fail(404, "分群不存在");
    return s;
  }

  /** Counts the live profiles the segment's rules match and keeps the count. */
  materialize(id: string): number {
    const s = this.segment(id);
    const count = this.live().filter((p) => matches(s.rules, p, this.tagsOf(p.id))).length;
    s.memberCount = count;
    s.materializedAt = this.now();
    return count;
  }
}

/** The value at a dotted path of the profile's attributes. */
export function attrAt(attrs: Record<string, unknown>, path: string): unknown {
  let v: unknown = attrs;
  for (const part of path.split(".")) {
    if (v === null || typeof v !== "object") return undefined;
    v = (v as Record<string, unknown>)[part];
  }
  return v;
}

const same = (a: unknown, b: unknown) => a === b || (a !== undefined && a !== null && String(a) === String(b));

function asNumber(v: unknown): number | undefined {
  if (typeof v === "number" && Number.isFinite(v)) return v;
  if (typeof v === "string" && v.trim() !== "" && Number.isFinite(Number(v))) return Number(v);
  return undefined;
}

export function conditionHolds(c: AttrCondition, attrs: Record<string, unknown>): boolean {
  const v = attrAt(attrs, c.path);
  switch (c.op) {
    case "exists":
      return v !== undefined && v !== null;
    case "eq":
      return same(v, c.value);
    case "ne":
      return !same(v, c.value);
    case "gt":
    case "gte":
    case "lt":
    case "lte": {
      const a = asNumber(v);
      const b = asNumber(c.value);
      if (a === undefined || b === undefined) return false;
      return c.op === "gt" ? a > b : c.op === "gte" ? a >= b : c.op === "lt" ? a < b : a <= b;
    }
    case "in":
      return Array.isArray(c.value) && c.value.some((x) => same(v, x));
    case "contains": {
      if (!Array.isArray(v)) return false;
      const wanted = Array.isArray(c.value) ? c.value : [c.value];
      return wanted.every((w) => v.some((x) => same(x, w)));
    }
    default:
      return false;
  }
}

/** Whether a profile with these tags matches the rules (all parts AND; no rule = everyone). */
export function matches(rules: SegmentRules | undefined, p: Profile, tags: readonly string[]): boolean {
  const has = new Set(tags);
  const t = rules?.tags;
  if (t?.all && !t.all.every((x) => has.has(x))) return false;
  if (t?.any && t.any.length > 0 && !t.any.some((x) => has.has(x))) return false;
  if (t?.none && t.none.some((x) => has.has(x))) return false;
  return (rules?.attrs ?? []).every((c) => conditionHolds(c, p.attrs));
}

export const cdp = enterpriseState<CdpStore>("cdp", {
  empty: (ctx) => new CdpStore(ctx.now, (prefix) => ctx.store.nextId(prefix)),
  seed: (s, ctx) => seedCdp(s, ctx),
  // Profiles are the consumers behind the code platform's seeded scans.
  after: [codePlatform],
});

/** The wire form; contact keys only for callers who may read personal data. */
export function publicProfile(p: ProfileRecord, withKeys: boolean): Profile {
  return {
    id: p.id,
    keys: withKeys ? { ...p.keys } : {},
    attrs: structuredClone(p.attrs),
    firstSeen: p.firstSeen,
    lastSeen: p.lastSeen,
  };
}
