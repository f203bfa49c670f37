// Shared HTTP helpers: the platform's error shape and small body validators.
// Every refusal the simulator sends is JSON `{ "message": "..." }` with a
// fitting status, so the console shows the same texts it would get live.
import type { Context } from "hono";
import type { ContentfulStatusCode } from "hono/utils/http-status";

export class HttpError extends Error {
  constructor(
    readonly status: ContentfulStatusCode,
    message: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }
}

export function fail(status: ContentfulStatusCode, message: string, extra: Record<string, unknown> = {}): never {
  throw new HttpError(status, message, extra);
}

export function errorBody(message: string, extra: Record<string, unknown> = {}) {
  return { message, ...extra };
}

export type JsonObject = Record<string, unknown>;

/** Reads the body as a JSON object; anything else is a 400. An empty body reads as `{}`. */
export async function readJsonObject(c: Context): Promise<JsonObject> {
  const text = await c.req.text();
  if (text.trim() === "") return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    fail(400, "请求体不是合法的 JSON");
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) {
    fail(400, "请求体必须是 JSON 对象");
  }
  return parsed as JsonObject;
}

interface StringRule {
  required?: boolean;
  max?: number;
  /** Trim before checking and returning (default true). */
  trim?: boolean;
  /** Allowed values. */
  oneOf?: readonly string[];
}

/** A string field: missing/blank gives undefined unless required (then 400). */
export function str(body: JsonObject, key: string, rule: StringRule & { required: true }): string;
export function str(body: JsonObject, key: string, rule?: StringRule): string | undefined;
export function str(body: JsonObject, key: string, rule: StringRule = {}): string | undefined {
  const raw = body[key];
  if (raw === undefined || raw === null) {
    if (rule.required) fail(400, `缺少字段 ${key}`);
    return undefined;
  }
  if (typeof raw !== "string") fail(400, `字段 ${key} 必须是字符串`);
  const value = rule.trim === false ? raw : raw.trim();
  if (value === "") {
    if (rule.required) fail(400, `字段 ${key} 不能为空`);
    return undefined;
  }
  if (rule.max !== undefined && value.length > rule.max) fail(400, `字段 ${key} 超过 ${rule.max} 个字符`);
  if (rule.oneOf && !rule.oneOf.includes(value)) fail(400, `字段 ${key} 取值无效: ${value}`);
  return value;
}

interface IntRule {
  required?: boolean;
  min?: number;
  max?: number;
}

export function int(body: JsonObject, key: string, rule: IntRule & { required: true }): number;
export function int(body: JsonObject, key: string, rule?: IntRule): number | undefined;
export function int(body: JsonObject, key: string, rule: IntRule = {}): number | undefined {
  const raw = body[key];
  if (raw === undefined || raw === null) {
    if (rule.required) fail(400, `缺少字段 ${key}`);
    return undefined;
  }
  if (typeof raw !== "number" || !Number.isInteger(raw)) fail(400, `字段 ${key} 必须是整数`);
  if (rule.min !== undefined && raw < rule.min) fail(400, `字段 ${key} 不能小于 ${rule.min}`);
  if (rule.max !== undefined && raw > rule.max) fail(400, `字段 ${key} 不能大于 ${rule.max}`);
  return raw;
}

export function bool(body: JsonObject, key: string, fallback?: boolean): boolean | undefined {
  const raw = body[key];
  if (raw === undefined || raw === null) return fallback;
  if (typeof raw !== "boolean") fail(400, `字段 ${key} 必须是布尔值`);
  return raw;
}

/** Query parameter as a bounded integer (limit/offset style). */
export function queryInt(c: Context, key: string, fallback: number, min: number, max: number): number {
  const raw = c.req.query(key);
  if (raw === undefined || raw === "") return fallback;
  if (!/^-?\d+$/.test(raw)) fail(400, `参数 ${key} 必须是整数`);
  const n = Number(raw);
  if (n < min || n > max) fail(400, `参数 ${key} 超出范围 ${min}..${max}`);
  return n;
}

/** The request's own origin, used to build absolute URLs the browser can load. */
export function requestOrigin(c: Context): string {
  const url = new URL(c.req.url);
  return url.origin;
}
