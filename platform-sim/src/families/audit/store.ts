// Channel integrity of one enterprise: the authorised channel and region of
// codes (per batch or per code) and the anomalies they give rise to.
//
// Channel and region anomalies are not stored: they are read off the scans,
// so every scan of an authorised code from another channel or region made
// after the authorisation is one alert, and the list always agrees with the
// codes' scan history. Hijacked listings come from marketplace monitoring,
// not from scans, and are kept as reported.

import type * as Wire from "../../../../contract/audit.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { codePlatform } from "../code-platform/store.ts";
import type { CodeStore, IdSource, ScanRecord } from "../codes/store.ts";
import { StoreError, canonicalToken, randomId } from "../codes/store.ts";
import { seedAudit } from "./seed.ts";

export const ANOMALY_KINDS = ["channel_mismatch", "region_mismatch", "amazon_hijack_suspect"] as const;
export type AnomalyKind = (typeof ANOMALY_KINDS)[number];

/** Largest token list one authorisation may carry. */
export const MAX_AUTHORIZE_TOKENS = 10_000;
/**
 * Batch authorisations are checked against the scans of at most this many
 * codes of the batch; beyond it a read would walk a million codes each time.
 */
export const DERIVE_BATCH_LIMIT = 50_000;

export interface Anomaly extends Wire.Anomaly {
  id: string;
  token: string;
  kind: string;
  detail: Record<string, unknown>;
  ts: number;
}

interface FieldGrant {
  value: string;
  at: number;
  seq: number;
}

interface Grant {
  channel?: FieldGrant;
  region?: FieldGrant;
}

export type AuthorizeTarget = { batchId: string } | { tokens: string[] };

export type AuthorizeAnswer = Wire.AuthorizeResult;

const same = (a: string, b: string) => a.localeCompare(b, undefined, { sensitivity: "accent" }) === 0;

function text(v: unknown): string | undefined {
  return typeof v === "string" && v.trim() !== "" ? v.trim() : undefined;
}

/** The places a scan names, broadest first (country code, country, region, city). */
function scanPlaces(scan: ScanRecord): string[] {
  const geo = scan.geo ?? {};
  return [geo.cc, geo.country, geo.region, geo.province, geo.city]
    .map(text)
    .filter((v): v is string => v !== undefined);
}

export class AuditStore {
  private readonly tokenGrants = new Map<string, Grant>();
  private readonly batchGrants = new Map<string, Grant>();
  private readonly reported: Anomaly[] = [];
  private seq = 0;

  constructor(
    private readonly codes: CodeStore,
    private readonly now: () => number = Date.now,
    private readonly newId: IdSource = randomId,
  ) {}

  /**
   * Sets the authorised channel and/or region of a batch or of listed codes.
   * Only the given fields change; a later grant of a field wins over an
   * earlier one, whether it was made for the batch or for the code.
   */
  authorize(target: AuthorizeTarget, fields: { channel?: string; region?: string }): AuthorizeAnswer {
    const channel = fields.channel?.trim() || undefined;
    const region = fields.region?.trim() || undefined;
    if (!channel && !region) throw new StoreError(400, "授权渠道与授权区域至少填写一项");
    const at = this.now();
    const seq = ++this.seq;
    const apply = (grant: Grant) => {
      if (channel) grant.channel = { value: channel, at, seq };
      if (region) grant.region = { value: region, at, seq };
    };
    if ("batchId" in target) {
      const batch = this.codes.getBatch(target.batchId); // 404 for an unknown batch
      const grant = this.batchGrants.get(batch.batchId) ?? {};
      apply(grant);
      this.batchGrants.set(batch.batchId, grant);
      return { updated: batch.count };
    }
    if (target.tokens.length === 0) throw new StoreError(400, "tokens 不能为空");
    if (target.tokens.length > MAX_AUTHORIZE_TOKENS)
      throw new StoreError(413, `一次最多授权 ${MAX_AUTHORIZE_TOKENS} 个码`);
    const known = new Set<string>();
    const unknown: string[] = [];
    for (const raw of target.tokens) {
      const token = canonicalToken(raw);
      if (this.codes.hasCode(token)) known.add(token);
      else if (unknown.length < 100) unknown.push(raw);
    }
    for (const token of known) {
      const grant = this.tokenGrants.get(token) ?? {};
      apply(grant);
      this.tokenGrants.set(token, grant);
    }
    return { updated: known.size, ...(unknown.length ? { unknown } : {}) };
  }

  /** The authorisation in force for a code (latest grant per field). */
  authorizationOf(token: string): { authorizedChannel?: string; authorizedRegion?: string } {
    const t = canonicalToken(token);
    const grant = this.effective(t, this.codes.hasCode(t) ? this.codes.getCode(t).batchId : undefined);
    return {
      ...(grant.channel ? { authorizedChannel: grant.channel.value } : {}),
      ...(grant.region ? { authorizedRegion: grant.region.value } : {}),
    };
  }

  /** Records an anomaly found outside the scan path (marketplace monitoring). */
  report(token: string, kind: string, detail: Record<string, unknown>, ts: number = this.now()): Anomaly {
    const t = canonicalToken(token);
    if (!this.codes.hasCode(t)) throw new StoreError(404, `码 ${token} 不存在`);
    const anomaly: Anomaly = { id: this.newId("anm"), token: t, kind, detail: { ...detail }, ts };
    this.reported.push(anomaly);
    return { ...anomaly };
  }

  /** Anomalies newest first, optionally of one kind. */
  anomalies(kind?: string): Anomaly[] {
    const all = [...this.derived(), ...this.reported.map((a) => ({ ...a, detail: { ...a.detail } }))];
    return all
      .filter((a) => kind === undefined || a.kind === kind)
      .sort((a, b) => b.ts - a.ts || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  }

  /** Count per kind (kinds with none are left out), largest first. */
  stats(): Wire.AnomalyStat[] {
    const counts = new Map<string, number>();
    for (const a of this.anomalies()) counts.set(a.kind, (counts.get(a.kind) ?? 0) + 1);
    return [...counts]
      .map(([kind, count]) => ({ kind, count }))
      .sort((a, b) => b.count - a.count || a.kind.localeCompare(b.kind));
  }

  count(): number {
    return this.anomalies().length;
  }

  private effective(token: string, batchId: string | undefined): Grant {
    const own = this.tokenGrants.get(token);
    const batch = batchId !== undefined ? this.batchGrants.get(batchId) : undefined;
    const pick = (a?: FieldGrant, b?: FieldGrant) => (!a ? b : !b ? a : a.seq > b.seq ? a : b);
    const channel = pick(own?.channel, batch?.channel);
    const region = pick(own?.region, batch?.region);
    return { ...(channel ? { channel } : {}), ...(region ? { region } : {}) };
  }

  private derived(): Anomaly[] {
    const tokens = new Set(this.tokenGrants.keys());
    for (const batchId of this.batchGrants.keys()) {
      for (const t of this.codes.batchTokens(batchId, 0, DERIVE_BATCH_LIMIT)) tokens.add(t);
    }
    const out: Anomaly[] = [];
    for (const token of tokens) {
      const grant = this.effective(token, this.codes.getCode(token).batchId);
      for (const scan of this.codes.scans(token)) {
        const places = scanPlaces(scan);
        const where = {
          ...(text(scan.geo?.region) ? { scanRegion: text(scan.geo?.region) } : {}),
          ...(text(scan.geo?.city) ? { scanCity: text(scan.geo?.city) } : {}),
        };
        const channel = text(scan.channel);
        if (grant.channel && scan.ts >= grant.channel.at && channel && !same(channel, grant.channel.value)) {
          out.push({
            id: `anm_${scan.id}_ch`,
            token,
            kind: "channel_mismatch",
            detail: { authorizedChannel: grant.channel.value, scanChannel: channel, ...where },
            ts: scan.ts,
          });
        }
        if (
          grant.region &&
          scan.ts >= grant.region.at &&
          places.length > 0 &&
          !places.some((p) => same(p, grant.region!.value))
        ) {
          out.push({
            id: `anm_${scan.id}_rg`,
            token,
            kind: "region_mismatch",
            detail: { authorizedRegion: grant.region.value, ...where, ...(channel ? { scanChannel: channel } : {}) },
            ts: scan.ts,
          });
        }
      }
    }
    return out;
  }
}

/** Each enterprise's inspection panel, over its code platform's codes. */
export const auditPanel = enterpriseState<AuditStore>("audit-panel", {
  empty: (ctx, orgId) => new AuditStore(codePlatform.of(ctx, orgId).codes, ctx.now),
  seed: (s, ctx) => seedAudit(s, ctx),
  after: [codePlatform],
});
