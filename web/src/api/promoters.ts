// Channel promoters, their personal codes and the settlement of commissions.
import { queryOptions } from "@tanstack/react-query";
import {
  commissionList,
  promoter,
  promoterCode,
  promoterList,
  promoterSummary,
  type Commission,
  type CommissionStatus,
  type Promoter,
  type PromoterCode,
  type PromoterStatus,
  type PromoterSummary,
} from "@contract/promoters.ts";
import { deleteJson, getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type { Commission, CommissionStatus, Promoter, PromoterCode, PromoterStatus, PromoterSummary };

/** GET /quorin/promoters */
export const listPromoters = (signal?: AbortSignal) => getJson("/quorin/promoters", { signal, shape: promoterList });

/** POST /quorin/promoters */
export const registerPromoter = (name: string) => postJson("/quorin/promoters", { name }, { shape: promoter });

/** PUT /quorin/promoters/{id} with the new status. */
export const setPromoterStatus = (id: string, status: PromoterStatus) =>
  putJson<unknown>(path`/quorin/promoters/${id}`, { status });

/** DELETE /quorin/promoters/{id} */
export const deletePromoter = (id: string) => deleteJson<unknown>(path`/quorin/promoters/${id}`);

/** GET /quorin/promoters/{id}/summary */
export const getPromoterSummary = (id: string, signal?: AbortSignal) =>
  getJson(path`/quorin/promoters/${id}/summary`, { signal, shape: promoterSummary });

/** POST /quorin/promoters/{id}/codes: a personal code. */
export const issuePromoterCode = (id: string) =>
  postJson(path`/quorin/promoters/${id}/codes`, {}, { shape: promoterCode });

/** GET /quorin/promoters/commissions/list (every promoter's). */
export const listCommissions = (signal?: AbortSignal) =>
  getJson("/quorin/promoters/commissions/list", { signal, shape: commissionList });

/** POST /quorin/promoters/commissions/{id}/status */
export const settleCommission = (id: string, status: Exclude<CommissionStatus, "pending">) =>
  postJson<unknown>(path`/quorin/promoters/commissions/${id}/status`, { status });

export const promoterKeys = {
  ...familyKeys("promoters"),
  list: () => ["promoters", "list"] as const,
  summary: (id: string) => ["promoters", "summary", id] as const,
  commissions: () => ["promoters", "commissions"] as const,
};

export const promoterQueries = {
  list: () => queryOptions({ queryKey: promoterKeys.list(), queryFn: ({ signal }) => listPromoters(signal) }),
  summary: (id: string) =>
    queryOptions({ queryKey: promoterKeys.summary(id), queryFn: ({ signal }) => getPromoterSummary(id, signal) }),
  commissions: () =>
    queryOptions({ queryKey: promoterKeys.commissions(), queryFn: ({ signal }) => listCommissions(signal) }),
};
