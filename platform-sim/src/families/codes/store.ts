// In-memory state of the code platform for one enterprise: segments, batches,
// codes, scans, covert marks and trace nodes.
//
// Codes are kept in flat arenas indexed by a per-enterprise code number so that
// a batch of 1,000,000 codes costs a few tens of megabytes and is issued in well
// under a second: the tokens as ASCII bytes (TOKEN_LENGTH each), one status byte
// per code, one binding index per code, and an open-addressing hash table from
// token to code number. Everything that only a few codes carry (activation time,
// void reason, scans, covert mark, trace nodes) sits in sparse maps.
//
// Other families (serialization, packaging, traceability, dashboard) use this
// module through `CodeStore`'s public methods and the exported record types;
// the enterprise's instance is part of its code platform (../code-platform).

import { createHash, randomBytes, timingSafeEqual } from "node:crypto";
import type { ContentfulStatusCode } from "hono/utils/http-status";
import type * as Wire from "../../../../contract/batches.ts";
import type { Code, CovertIssued, CovertVerdict, Scan } from "../../../../contract/codes.ts";
import type { Segment as WireSegment } from "../../../../contract/segments.ts";
import type { TraceNode as WireTraceNode } from "../../../../contract/trace.ts";
import { HttpError } from "../../http.ts";

export const TOKEN_LENGTH = 14;
export const SEGMENT_PREFIX_LENGTH = 2;
/** Crockford's base-32 alphabet: no I, L, O, U, so printed codes are not misread. */
export const TOKEN_ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
export const MAX_BATCH_COUNT = 1_000_000;
export const DEFAULT_SCAN_DOMAIN = "qr.quorin.example";

export const RESOLUTION_TYPES = ["item", "sku", "group", "url"] as const;
export type ResolutionType = (typeof RESOLUTION_TYPES)[number];
export const CODE_STATUSES = ["printed", "assigned", "active", "void"] as const;
export type CodeStatus = (typeof CODE_STATUSES)[number];
export const TRACE_STAGES = ["raw_material", "production", "qc", "logistics", "retail"] as const;
export type TraceStage = (typeof TRACE_STAGES)[number];

const PRINTED = 0;
const ASSIGNED = 1;
const ACTIVE = 2;
const VOID = 3;

/** Makes record ids ("scn_…"); the seed passes a deterministic one. */
export type IdSource = (prefix: string) => string;
export const randomId: IdSource = (prefix) => `${prefix}_${randomBytes(6).toString("hex")}`;

/** A refusal the HTTP layer turns into `{ message }` with this status. */
export class StoreError extends HttpError {
  constructor(status: ContentfulStatusCode, message: string) {
    super(status, message);
  }
}

export interface Segment extends WireSegment {
  prefix: string;
  name?: string;
  note?: string;
  defaultResolutionType?: ResolutionType;
  status: "active" | "archived";
  issuedCount: number;
  createdAt: number;
}

export interface Binding {
  resolutionType: ResolutionType;
  targetRef?: string;
  targetUrl?: string;
  boundAt: number;
}

export interface BatchRecord extends Wire.Batch {
  batchId: string;
  segmentPrefix: string;
  resolutionType?: ResolutionType;
  ref?: string;
  label?: string;
  note?: string;
  count: number;
  seqStart: number;
  seqEnd: number;
  byStatus: Record<CodeStatus, number>;
  activatedRate: number;
  createdAt: number;
}

export interface CodeRecord extends Code {
  token: string;
  status: CodeStatus;
  resolutionType?: ResolutionType;
  targetRef?: string;
  targetUrl?: string;
  batchId: string;
  segmentPrefix: string;
  seq: number;
  createdAt: number;
  boundAt?: number;
  activatedAt?: number;
  voidedAt?: number;
  voidReason?: string;
}

export interface ScanRecord extends Scan {
  id: string;
  ts: number;
  channel?: string;
  geo?: Record<string, unknown>;
  device?: Record<string, unknown>;
}

export interface TraceNode extends WireTraceNode {
  id: string;
  token: string;
  stage: TraceStage;
  data?: Record<string, unknown>;
  ts: number;
}

export interface IssueRequest {
  segmentPrefix: string;
  count: number;
  idempotencyKey: string;
  label?: string;
  note?: string;
  segmentName?: string;
  resolutionType?: ResolutionType;
  ref?: string;
}

export type BindTarget = Wire.BindTarget;

interface Batch {
  record: Omit<BatchRecord, "byStatus" | "activatedRate">;
  base: number; // first code number
  counts: Int32Array; // per status
}

interface CodeExtra {
  activatedAt?: number;
  voidedAt?: number;
  voidReason?: string;
  scans?: ScanRecord[];
  covertHash?: Buffer;
  trace?: TraceNode[];
}

const STATUS_BY_NAME: Record<CodeStatus, number> = { printed: PRINTED, assigned: ASSIGNED, active: ACTIVE, void: VOID };

/** ASCII code of each alphabet letter, indexed by a 5-bit value. */
const ALPHABET_BYTES = Uint8Array.from(TOKEN_ALPHABET, (c) => c.charCodeAt(0));
const IN_ALPHABET = new Uint8Array(128);
for (const b of ALPHABET_BYTES) IN_ALPHABET[b] = 1;

export function isSegmentPrefix(value: string): boolean {
  return /^[A-Z0-9]{2}$/.test(value);
}

/** Accepts any case; the platform's canonical form is upper case. */
export function canonicalToken(value: string): string {
  return value.trim().toUpperCase();
}

function fnv1a(bytes: Uint8Array, offset: number): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < TOKEN_LENGTH; i++) {
    h ^= bytes[offset + i]!;
    h = Math.imul(h, 0x01000193);
  }
  return h >>> 0;
}

function fnv1aString(token: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < TOKEN_LENGTH; i++) {
    h ^= token.charCodeAt(i);
    h = Math.imul(h, 0x01000193);
  }
  return h >>> 0;
}

function hashCovert(value: string): Buffer {
  return createHash("sha256").update(value, "utf8").digest();
}

export class CodeStore {
  readonly segments = new Map<string, Segment>();
  private readonly batches: Batch[] = [];
  private readonly batchById = new Map<string, Batch>();
  private readonly idempotency = new Map<string, string>();

  private size = 0; // codes issued
  private tokens = Buffer.alloc(0);
  private status = new Uint8Array(0);
  private bindingOf = new Int32Array(0); // 0 = none, else index + 1 into bindings
  private readonly bindings: Binding[] = [];
  private slots = new Int32Array(1 << 10); // code number + 1, 0 = empty
  private readonly extras = new Map<number, CodeExtra>();

  constructor(
    private readonly now: () => number = Date.now,
    private readonly newId: IdSource = randomId,
  ) {}

  // ---- segments -------------------------------------------------------

  listSegments(): Segment[] {
    return [...this.segments.values()].map((s) => ({ ...s }));
  }

  createSegment(
    prefix: string,
    fields: Partial<Pick<Segment, "name" | "note" | "defaultResolutionType">> = {},
  ): Segment {
    if (!isSegmentPrefix(prefix)) throw new StoreError(400, "号段前缀需恰好 2 位大写字母或数字");
    if (this.segments.has(prefix)) throw new StoreError(409, `号段 ${prefix} 已存在`);
    const segment: Segment = { prefix, status: "active", issuedCount: 0, createdAt: this.now(), ...fields };
    this.segments.set(prefix, segment);
    return { ...segment };
  }

  updateSegment(
    prefix: string,
    patch: { name?: string; note?: string; defaultResolutionType?: string | null; status?: string },
  ): Segment {
    const segment = this.segments.get(prefix);
    if (!segment) throw new StoreError(404, `号段 ${prefix} 不存在`);
    if (patch.status !== undefined) {
      if (patch.status !== "active" && patch.status !== "archived")
        throw new StoreError(400, "status 只能是 active 或 archived");
      segment.status = patch.status;
    }
    if (patch.name !== undefined) segment.name = patch.name.trim() || undefined;
    if (patch.note !== undefined) segment.note = patch.note.trim() || undefined;
    if (patch.defaultResolutionType !== undefined) {
      const t = patch.defaultResolutionType;
      if (t === null || t === "") segment.defaultResolutionType = undefined;
      else if ((RESOLUTION_TYPES as readonly string[]).includes(t)) segment.defaultResolutionType = t as ResolutionType;
      else throw new StoreError(400, `未知的默认用途:${t}`);
    }
    return { ...segment };
  }

  // ---- batches --------------------------------------------------------

  /**
   * Issues a batch. The same idempotency key always answers with the batch it
   * first created, so a retry after a lost answer never issues a second batch.
   */
  issue(
    req: IssueRequest,
    random: (size: number) => Uint8Array = randomBytes,
  ): { batch: BatchRecord; replayed: boolean } {
    const key = req.idempotencyKey?.trim();
    if (!key) throw new StoreError(400, "缺少 idempotencyKey");
    const earlier = this.idempotency.get(key);
    if (earlier) return { batch: this.batchRecord(this.batchById.get(earlier)!), replayed: true };

    const count = req.count;
    if (!Number.isInteger(count) || count < 1 || count > MAX_BATCH_COUNT) {
      throw new StoreError(400, `count 需为 1 到 ${MAX_BATCH_COUNT} 之间的整数`);
    }
    const prefix = (req.segmentPrefix ?? "").trim().toUpperCase();
    if (!isSegmentPrefix(prefix)) throw new StoreError(400, "号段前缀需恰好 2 位字母/数字");
    let binding: Binding | undefined;
    if (req.resolutionType !== undefined) {
      if (!["item", "sku", "group"].includes(req.resolutionType)) {
        throw new StoreError(400, `发码时只能预设 item / sku / group,收到 ${req.resolutionType}`);
      }
      const ref = req.ref?.trim();
      if (!ref) throw new StoreError(400, "该用途需要填写目标引用 ref");
      binding = { resolutionType: req.resolutionType, targetRef: ref, boundAt: 0 };
    }
    let segment = this.segments.get(prefix);
    if (segment?.status === "archived") throw new StoreError(409, `号段 ${prefix} 已归档,停止发码`);
    if (!segment) {
      const name = req.segmentName?.trim();
      this.createSegment(prefix, name ? { name } : {});
      segment = this.segments.get(prefix)!;
    }

    const createdAt = this.now();
    const base = this.size;
    this.reserve(count);
    this.generateTokens(prefix, base, count, random);
    let bindingIndex = 0;
    if (binding) {
      binding.boundAt = createdAt;
      this.bindings.push(binding);
      bindingIndex = this.bindings.length;
      this.status.fill(ASSIGNED, base, base + count);
      this.bindingOf.fill(bindingIndex, base, base + count);
    }
    this.size += count;

    const batchId = this.newBatchId(createdAt, random);
    const counts = new Int32Array(4);
    counts[binding ? ASSIGNED : PRINTED] = count;
    const batch: Batch = {
      base,
      counts,
      record: {
        batchId,
        segmentPrefix: prefix,
        ...(binding ? { resolutionType: binding.resolutionType, ref: binding.targetRef } : {}),
        ...(req.label?.trim() ? { label: req.label.trim() } : {}),
        ...(req.note?.trim() ? { note: req.note.trim() } : {}),
        count,
        seqStart: segment.issuedCount + 1,
        seqEnd: segment.issuedCount + count,
        createdAt,
      },
    };
    segment.issuedCount += count;
    this.batches.push(batch);
    this.batchById.set(batchId, batch);
    this.idempotency.set(key, batchId);
    return { batch: this.batchRecord(batch), replayed: false };
  }

  listBatches(): BatchRecord[] {
    return this.batches.map((b) => this.batchRecord(b)).reverse();
  }

  getBatch(batchId: string): BatchRecord {
    return this.batchRecord(this.requireBatch(batchId));
  }

  batchStats(batchId: string): Wire.BatchStats {
    const b = this.batchRecord(this.requireBatch(batchId));
    return { batchId, total: b.count, byStatus: b.byStatus, activatedRate: b.activatedRate };
  }

  /** Text the result of an issue names as the batch's binding. */
  boundText(batch: BatchRecord): string | undefined {
    return batch.resolutionType && batch.ref ? `${batch.resolutionType}:${batch.ref}` : undefined;
  }

  /** The batch's tokens as a JSON array, written straight from the arena (cheap for 1,000,000). */
  batchTokensJson(batchId: string): Buffer {
    const batch = this.requireBatch(batchId);
    const n = batch.record.count;
    const out = Buffer.allocUnsafe(2 + n * (TOKEN_LENGTH + 3) - (n > 0 ? 1 : 0));
    let o = 0;
    out[o++] = 0x5b; // [
    for (let i = 0; i < n; i++) {
      if (i > 0) out[o++] = 0x2c; // ,
      out[o++] = 0x22;
      this.tokens.copy(out, o, (batch.base + i) * TOKEN_LENGTH, (batch.base + i + 1) * TOKEN_LENGTH);
      o += TOKEN_LENGTH;
      out[o++] = 0x22;
    }
    out[o++] = 0x5d; // ]
    return out.subarray(0, o);
  }

  batchTokens(batchId: string, offset = 0, limit = Number.POSITIVE_INFINITY): string[] {
    const batch = this.requireBatch(batchId);
    const end = Math.min(batch.record.count, offset + limit);
    const out: string[] = [];
    for (let i = Math.max(0, offset); i < end; i++) out.push(this.tokenAt(batch.base + i));
    return out;
  }

  /** The printing file: one line per code with its sequence number, token and scan link. */
  exportCsv(batchId: string, domain: string = DEFAULT_SCAN_DOMAIN): string {
    const batch = this.requireBatch(batchId);
    const head = `seq,token,url\n`;
    const linkPrefix = `https://${domain}/q/`;
    const parts: string[] = [head];
    const chunk: string[] = [];
    for (let i = 0; i < batch.record.count; i++) {
      const token = this.tokenAt(batch.base + i);
      chunk.push(`${batch.record.seqStart + i},${token},${linkPrefix}${token}\n`);
      if (chunk.length === 10_000) {
        parts.push(chunk.join(""));
        chunk.length = 0;
      }
    }
    parts.push(chunk.join(""));
    return parts.join("");
  }

  /** Binds every printed code of a batch; codes already bound, active or void are left alone. */
  bindBatch(batchId: string, target: BindTarget): Wire.BatchBindResult {
    const batch = this.requireBatch(batchId);
    const binding = this.makeBinding(target);
    this.bindings.push(binding);
    const index = this.bindings.length;
    let bound = 0;
    const end = batch.base + batch.record.count;
    for (let n = batch.base; n < end; n++) {
      if (this.status[n] === PRINTED) {
        this.status[n] = ASSIGNED;
        this.bindingOf[n] = index;
        bound++;
      }
    }
    batch.counts[PRINTED]! -= bound;
    batch.counts[ASSIGNED]! += bound;
    return { bound };
  }

  // ---- single codes -----------------------------------------------------

  hasCode(token: string): boolean {
    return this.find(canonicalToken(token)) >= 0;
  }

  getCode(token: string): CodeRecord {
    return this.record(this.requireCode(token));
  }

  listCodes(filter: {
    status?: string;
    segment?: string;
    batchId?: string;
    limit?: number;
    offset?: number;
  }): CodeRecord[] {
    const limit = Math.max(0, Math.min(filter.limit ?? 50, 500));
    let skip = Math.max(0, filter.offset ?? 0);
    const wanted = filter.status !== undefined ? STATUS_BY_NAME[filter.status as CodeStatus] : undefined;
    if (filter.status !== undefined && wanted === undefined) throw new StoreError(400, `未知的状态:${filter.status}`);
    const segment = filter.segment?.toUpperCase();
    const out: CodeRecord[] = [];
    for (let b = this.batches.length - 1; b >= 0 && out.length < limit; b--) {
      const batch = this.batches[b]!;
      if (filter.batchId !== undefined && batch.record.batchId !== filter.batchId) continue;
      if (segment !== undefined && batch.record.segmentPrefix !== segment) continue;
      const available = wanted === undefined ? batch.record.count : batch.counts[wanted]!;
      if (skip >= available) {
        skip -= available;
        continue;
      }
      const end = batch.base + batch.record.count;
      for (let n = batch.base; n < end && out.length < limit; n++) {
        if (wanted !== undefined && this.status[n] !== wanted) continue;
        if (skip > 0) {
          skip--;
          continue;
        }
        out.push(this.record(n));
      }
    }
    return out;
  }

  bind(token: string, target: BindTarget): CodeRecord {
    const n = this.requireCode(token);
    const status = this.status[n]!;
    if (status !== PRINTED) throw this.refusal(status, "bind");
    this.applyBinding(n, this.makeBinding(target), ASSIGNED);
    return this.record(n);
  }

  /** Only a bound code that no consumer has scanned yet may change its target. */
  rebind(token: string, target: BindTarget): CodeRecord {
    const n = this.requireCode(token);
    const status = this.status[n]!;
    if (status !== ASSIGNED) throw this.refusal(status, "rebind");
    this.applyBinding(n, this.makeBinding(target), ASSIGNED);
    return this.record(n);
  }

  void(token: string, reason?: string): CodeRecord {
    const n = this.requireCode(token);
    if (this.status[n] === VOID) throw new StoreError(409, "码已作废(终态),不能重复作废");
    this.setStatus(n, VOID);
    const extra = this.extra(n);
    extra.voidedAt = this.now();
    if (reason?.trim()) extra.voidReason = reason.trim();
    return this.record(n);
  }

  /** A consumer scan: recorded always; the first scan of a bound code activates it. */
  scan(token: string, scan: Omit<ScanRecord, "id" | "ts"> & { ts?: number }): { code: CodeRecord; scan: ScanRecord } {
    const n = this.requireCode(token);
    const record: ScanRecord = { ...stripUndefined(scan), id: this.newId("scn"), ts: scan.ts ?? this.now() };
    const extra = this.extra(n);
    (extra.scans ??= []).push(record);
    if (this.status[n] === ASSIGNED) {
      this.setStatus(n, ACTIVE);
      extra.activatedAt = record.ts;
    }
    return { code: this.record(n), scan: { ...record } };
  }

  /** Every code that has scans, with its scans as recorded (read-only; the reports family aggregates these). */
  *scannedCodes(): Generator<{ token: string; status: CodeStatus; voidedAt?: number; scans: readonly ScanRecord[] }> {
    for (const [n, e] of this.extras)
      if (e.scans?.length)
        yield { token: this.tokenAt(n), status: CODE_STATUSES[this.status[n]!]!, voidedAt: e.voidedAt, scans: e.scans };
  }

  scans(token: string): ScanRecord[] {
    const n = this.requireCode(token);
    return [...(this.extras.get(n)?.scans ?? [])].sort((a, b) => b.ts - a.ts);
  }

  /** Issues (or replaces) the hidden mark; only its hash is kept. */
  assignCovert(token: string): CovertIssued {
    const n = this.requireCode(token);
    const bytes = randomBytes(10);
    let covert = "";
    for (const b of bytes) covert += TOKEN_ALPHABET[b & 31];
    this.extra(n).covertHash = hashCovert(covert);
    return { token: this.tokenAt(n), covert };
  }

  verifyCovert(token: string, covert: string): CovertVerdict {
    const n = this.requireCode(token);
    const stored = this.extras.get(n)?.covertHash;
    if (!stored) return { token: this.tokenAt(n), hasCovert: false, genuine: false };
    const given = hashCovert(covert.trim().toUpperCase());
    return { token: this.tokenAt(n), hasCovert: true, genuine: timingSafeEqual(stored, given) };
  }

  addTraceNode(token: string, stage: string, data?: Record<string, unknown>, ts?: number): TraceNode {
    const n = this.requireCode(token);
    if (!(TRACE_STAGES as readonly string[]).includes(stage)) throw new StoreError(400, `未知的溯源阶段:${stage}`);
    const node: TraceNode = {
      id: this.newId("trn"),
      token: this.tokenAt(n),
      stage: stage as TraceStage,
      ...(data !== undefined ? { data } : {}),
      ts: ts ?? this.now(),
    };
    (this.extra(n).trace ??= []).push(node);
    return { ...node };
  }

  traceNodes(token: string): TraceNode[] {
    const n = this.requireCode(token);
    return [...(this.extras.get(n)?.trace ?? [])].sort((a, b) => a.ts - b.ts);
  }

  /** Bulk binding used by the serial import: target each code at one item reference. */
  canBind(token: string): { ok: true } | { ok: false; reason: string } {
    const n = this.find(canonicalToken(token));
    if (n < 0) return { ok: false, reason: "码不存在" };
    const status = this.status[n]!;
    if (status === PRINTED) return { ok: true };
    return { ok: false, reason: this.refusal(status, "bind").message };
  }

  get codeCount(): number {
    return this.size;
  }

  // ---- internals ----------------------------------------------------------

  private refusal(status: number, action: "bind" | "rebind"): StoreError {
    if (status === ACTIVE) return new StoreError(409, "码已激活,改绑被冻结(只能作废后重发)");
    if (status === VOID) return new StoreError(409, "码已作废,不能再绑定");
    if (status === ASSIGNED) return new StoreError(409, "码已绑定,请使用改绑");
    return new StoreError(409, action === "rebind" ? "码尚未绑定,请先绑定" : "码状态不允许绑定");
  }

  private makeBinding(target: BindTarget): Binding {
    const type = target?.resolutionType;
    if (!(RESOLUTION_TYPES as readonly string[]).includes(type))
      throw new StoreError(400, `未知的绑定类型:${String(type)}`);
    const at = this.now();
    if (type === "url") {
      const url = target.url?.trim();
      if (!url) throw new StoreError(400, "直链绑定需要 url");
      return { resolutionType: type, targetUrl: url, boundAt: at };
    }
    const ref = target.ref?.trim();
    if (!ref) throw new StoreError(400, "绑定需要目标 ref");
    return { resolutionType: type, targetRef: ref, boundAt: at };
  }

  private applyBinding(n: number, binding: Binding, status: number): void {
    this.bindings.push(binding);
    this.bindingOf[n] = this.bindings.length;
    this.setStatus(n, status);
  }

  /** Binds one code as part of a bulk import (the caller checked `canBind`). */
  bindForImport(token: string, binding: Omit<Binding, "boundAt">): CodeRecord {
    const n = this.requireCode(token);
    this.applyBinding(n, { ...binding, boundAt: this.now() }, ASSIGNED);
    return this.record(n);
  }

  private setStatus(n: number, status: number): void {
    const batch = this.batchOf(n);
    batch.counts[this.status[n]!]! -= 1;
    batch.counts[status]! += 1;
    this.status[n] = status;
  }

  private extra(n: number): CodeExtra {
    let e = this.extras.get(n);
    if (!e) this.extras.set(n, (e = {}));
    return e;
  }

  private requireBatch(batchId: string): Batch {
    const batch = this.batchById.get(batchId);
    if (!batch) throw new StoreError(404, `批次 ${batchId} 不存在`);
    return batch;
  }

  private requireCode(token: string): number {
    const n = this.find(canonicalToken(token));
    if (n < 0) throw new StoreError(404, `码 ${token} 不存在`);
    return n;
  }

  private batchRecord(batch: Batch): BatchRecord {
    const c = batch.counts;
    const byStatus = { printed: c[PRINTED]!, assigned: c[ASSIGNED]!, active: c[ACTIVE]!, void: c[VOID]! };
    return { ...batch.record, byStatus, activatedRate: batch.record.count ? c[ACTIVE]! / batch.record.count : 0 };
  }

  private record(n: number): CodeRecord {
    const batch = this.batchOf(n);
    const bi = this.bindingOf[n]!;
    const binding = bi > 0 ? this.bindings[bi - 1] : undefined;
    const extra = this.extras.get(n);
    const out: CodeRecord = {
      token: this.tokenAt(n),
      status: CODE_STATUSES[this.status[n]!]!,
      batchId: batch.record.batchId,
      segmentPrefix: batch.record.segmentPrefix,
      seq: batch.record.seqStart + (n - batch.base),
      createdAt: batch.record.createdAt,
    };
    if (binding) {
      out.resolutionType = binding.resolutionType;
      if (binding.targetRef !== undefined) out.targetRef = binding.targetRef;
      if (binding.targetUrl !== undefined) out.targetUrl = binding.targetUrl;
      out.boundAt = binding.boundAt;
    }
    if (extra?.activatedAt !== undefined) out.activatedAt = extra.activatedAt;
    if (extra?.voidedAt !== undefined) out.voidedAt = extra.voidedAt;
    if (extra?.voidReason !== undefined) out.voidReason = extra.voidReason;
    if (extra?.covertHash !== undefined) out.hasCovert = true;
    return out;
  }

  private batchOf(n: number): Batch {
    let lo = 0;
    let hi = this.batches.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.batches[mid]!.base <= n) lo = mid;
      else hi = mid - 1;
    }
    return this.batches[lo]!;
  }

  private tokenAt(n: number): string {
    return this.tokens.toString("latin1", n * TOKEN_LENGTH, (n + 1) * TOKEN_LENGTH);
  }

  private newBatchId(at: number, random: (size: number) => Uint8Array): string {
    const d = new Date(at);
    const day = `${d.getUTCFullYear()}${String(d.getUTCMonth() + 1).padStart(2, "0")}${String(d.getUTCDate()).padStart(2, "0")}`;
    for (;;) {
      const bytes = random(4);
      let tail = "";
      for (const b of bytes) tail += TOKEN_ALPHABET[b & 31];
      const id = `B${day}-${tail}`;
      if (!this.batchById.has(id)) return id;
    }
  }

  private reserve(extra: number): void {
    const need = this.size + extra;
    if (need > this.status.length) {
      const cap = Math.max(need, this.status.length * 2, 1024);
      const tokens = Buffer.alloc(cap * TOKEN_LENGTH);
      this.tokens.copy(tokens, 0, 0, this.size * TOKEN_LENGTH);
      this.tokens = tokens;
      const status = new Uint8Array(cap);
      status.set(this.status.subarray(0, this.size));
      this.status = status;
      const bindingOf = new Int32Array(cap);
      bindingOf.set(this.bindingOf.subarray(0, this.size));
      this.bindingOf = bindingOf;
    }
    // Keep the hash table at most half full.
    if (need * 2 > this.slots.length) {
      let cap = this.slots.length;
      while (need * 2 > cap) cap *= 2;
      const slots = new Int32Array(cap);
      const mask = cap - 1;
      for (const v of this.slots) {
        if (v === 0) continue;
        let i = fnv1a(this.tokens, (v - 1) * TOKEN_LENGTH) & mask;
        while (slots[i] !== 0) i = (i + 1) & mask;
        slots[i] = v;
      }
      this.slots = slots;
    }
  }

  /** Fills tokens [base, base+count) with unique random codes and indexes them. */
  private generateTokens(prefix: string, base: number, count: number, random: (size: number) => Uint8Array): void {
    const randomLength = TOKEN_LENGTH - prefix.length;
    const p0 = prefix.charCodeAt(0);
    const p1 = prefix.charCodeAt(1);
    const mask = this.slots.length - 1;
    const chunkCodes = 65536;
    let pool = random(Math.min(count, chunkCodes) * randomLength);
    let used = 0;
    for (let k = 0; k < count; k++) {
      const n = base + k;
      const at = n * TOKEN_LENGTH;
      for (;;) {
        if (used + randomLength > pool.length) {
          pool = random(Math.min(count - k + 1, chunkCodes) * randomLength);
          used = 0;
        }
        this.tokens[at] = p0;
        this.tokens[at + 1] = p1;
        for (let j = 0; j < randomLength; j++) this.tokens[at + 2 + j] = ALPHABET_BYTES[pool[used + j]! & 31]!;
        used += randomLength;
        let i = fnv1a(this.tokens, at) & mask;
        let duplicate = false;
        while (this.slots[i] !== 0) {
          if (
            this.tokens.compare(
              this.tokens,
              (this.slots[i]! - 1) * TOKEN_LENGTH,
              this.slots[i]! * TOKEN_LENGTH,
              at,
              at + TOKEN_LENGTH,
            ) === 0
          ) {
            duplicate = true;
            break;
          }
          i = (i + 1) & mask;
        }
        if (duplicate) continue; // astronomically rare; draw again
        this.slots[i] = n + 1;
        break;
      }
    }
  }

  private find(token: string): number {
    if (token.length !== TOKEN_LENGTH) return -1;
    for (let i = 0; i < TOKEN_LENGTH; i++) {
      const c = token.charCodeAt(i);
      if (c >= 128 || (i >= 2 && IN_ALPHABET[c] === 0)) return -1;
    }
    const mask = this.slots.length - 1;
    let i = fnv1aString(token) & mask;
    for (;;) {
      const v = this.slots[i]!;
      if (v === 0) return -1;
      const at = (v - 1) * TOKEN_LENGTH;
      let same = true;
      for (let j = 0; j < TOKEN_LENGTH; j++) {
        if (this.tokens[at + j] !== token.charCodeAt(j)) {
          same = false;
          break;
        }
      }
      if (same) return v - 1;
      i = (i + 1) & mask;
    }
  }
}

function stripUndefined<T extends object>(value: T): T {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;
}
