// Single codes: look-up, library listing, scans, bind, rebind, void, and the
// covert mark of a code.
import { queryOptions } from "@tanstack/react-query";
import type { BindTarget, CodeStatusKey } from "@contract/batches.ts";
import {
  code,
  codeList,
  covertIssued,
  covertVerdict,
  scanList,
  type Code,
  type CodeFilter,
  type CovertIssued,
  type CovertVerdict,
  type Scan,
  type VoidRequest,
} from "@contract/codes.ts";
import type { ResolutionType } from "@contract/segments.ts";
import { getJson, path, postJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export type { Code, CodeFilter, CovertIssued, CovertVerdict, Scan, VoidRequest, ResolutionType, CodeStatusKey };

/** GET /quorin/codes with the set filters. */
export const listCodes = (filter: CodeFilter, signal?: AbortSignal) =>
  getJson(withQuery("/quorin/codes", { ...filter }), { signal, shape: codeList });

/** GET /quorin/codes/{token} */
export const getCode = (token: string, signal?: AbortSignal) =>
  getJson(path`/quorin/codes/${token}`, { signal, shape: code });

/** GET /quorin/codes/{token}/scans */
export const listScans = (token: string, signal?: AbortSignal) =>
  getJson(path`/quorin/codes/${token}/scans`, { signal, shape: scanList });

/** POST /quorin/codes/{token}/void: `{ reason }` when a reason is given, else `{}`. */
export const voidCode = (token: string, reason?: string) =>
  postJson(path`/quorin/codes/${token}/void`, reason ? { reason } : {}, { shape: code });

/** POST /quorin/codes/{token}/bind */
export const bindCode = (token: string, target: BindTarget) =>
  postJson(path`/quorin/codes/${token}/bind`, { ...target }, { shape: code });

/** POST /quorin/codes/{token}/rebind */
export const rebindCode = (token: string, target: BindTarget) =>
  postJson(path`/quorin/codes/${token}/rebind`, { ...target }, { shape: code });

/** POST /quorin/covert/assign: the new mark, to be shown once. */
export const assignCovert = (token: string) => postJson("/quorin/covert/assign", { token }, { shape: covertIssued });

/** POST /quorin/covert/verify */
export const verifyCovert = (token: string, covert: string) =>
  postJson("/quorin/covert/verify", { token, covert }, { shape: covertVerdict });

export const codeKeys = {
  ...familyKeys("codes"),
  lists: () => ["codes", "list"] as const,
  list: (filter: CodeFilter) => ["codes", "list", filter] as const,
  detail: (token: string) => ["codes", "detail", token] as const,
  scans: (token: string) => ["codes", "scans", token] as const,
};

export const codeQueries = {
  /** One page of the library; the filter (with limit and offset) is the key. */
  list: (filter: CodeFilter) =>
    queryOptions({ queryKey: codeKeys.list(filter), queryFn: ({ signal }) => listCodes(filter, signal) }),
  detail: (token: string) =>
    queryOptions({ queryKey: codeKeys.detail(token), queryFn: ({ signal }) => getCode(token, signal) }),
  scans: (token: string) =>
    queryOptions({ queryKey: codeKeys.scans(token), queryFn: ({ signal }) => listScans(token, signal) }),
};
