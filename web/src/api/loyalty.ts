// Loyalty, gift cards and repurchase codes. Gift-card calls have no keys or
// query options on purpose: a card's code spends its balance, so it lives only
// in the page's own state, never in the query or mutation cache.
import { queryOptions } from "@tanstack/react-query";
import {
  catalogItem,
  catalogList,
  earnAction,
  earnActionList,
  giftCard,
  giftCardBatchAnswer,
  giftCardVoidAnswer,
  pointsSummary,
  roundTripCode,
  roundTripIssueAnswer,
  roundTripList,
  type CatalogDraft,
  type CatalogEdit,
  type CatalogItem,
  type CatalogType,
  type EarnAction,
  type EarnActionConfig,
  type GiftCard,
  type GiftCardBatchAnswer,
  type GiftCardBatchRequest,
  type GiftCardIssueRequest,
  type GiftCardVoidAnswer,
  type PointsSummary,
  type RoundTripCode,
  type RoundTripIssueAnswer,
  type RoundTripIssueRequest,
} from "@contract/loyalty.ts";
import { deleteJson, getJson, patchJson, path, postJson, putJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export { CATALOG_TYPES } from "@contract/loyalty.ts";
export type {
  CatalogDraft,
  CatalogEdit,
  CatalogItem,
  CatalogType,
  EarnAction,
  EarnActionConfig,
  GiftCard,
  GiftCardBatchAnswer,
  GiftCardBatchRequest,
  GiftCardIssueRequest,
  GiftCardVoidAnswer,
  PointsSummary,
  RoundTripCode,
  RoundTripIssueAnswer,
  RoundTripIssueRequest,
};

// ---- repurchase codes ---------------------------------------------------------------

/** GET /quorin/round-trip, with `profileId` when filtering. */
export const listRoundTrip = (profileId: string, signal?: AbortSignal) =>
  getJson(withQuery("/quorin/round-trip", { profileId }), { signal, shape: roundTripList });

/** POST /quorin/round-trip/issue; optional keys left out when not set. */
export const issueRoundTrip = (req: RoundTripIssueRequest) =>
  postJson(
    "/quorin/round-trip/issue",
    { value: req.value, profileId: req.profileId, expiresDays: req.expiresDays },
    { shape: roundTripIssueAnswer },
  );

/** POST /quorin/round-trip/{id}/void */
export const voidRoundTrip = (id: string) =>
  postJson(path`/quorin/round-trip/${id}/void`, {}, { shape: roundTripCode });

// ---- points ---------------------------------------------------------------------------

/** GET /quorin/loyalty/summary */
export const getPointsSummary = (signal?: AbortSignal) =>
  getJson("/quorin/loyalty/summary", { signal, shape: pointsSummary });

/** GET /quorin/loyalty/earn-actions */
export const listEarnActions = (signal?: AbortSignal) =>
  getJson("/quorin/loyalty/earn-actions", { signal, shape: earnActionList });

/** POST /quorin/loyalty/earn-actions: creates the action or sets its points. */
export const configureEarnAction = (config: EarnActionConfig) =>
  postJson("/quorin/loyalty/earn-actions", { action: config.action, points: config.points }, { shape: earnAction });

/** PATCH /quorin/loyalty/earn-actions/{action} */
export const switchEarnAction = (action: string, enabled: boolean) =>
  patchJson<unknown>(path`/quorin/loyalty/earn-actions/${action}`, { enabled });

/** DELETE /quorin/loyalty/earn-actions/{action} */
export const deleteEarnAction = (action: string) => deleteJson<unknown>(path`/quorin/loyalty/earn-actions/${action}`);

/** GET /quorin/loyalty/catalog */
export const listCatalog = (signal?: AbortSignal) => getJson("/quorin/loyalty/catalog", { signal, shape: catalogList });

/** POST /quorin/loyalty/catalog */
export const createCatalogItem = (draft: CatalogDraft) =>
  postJson(
    "/quorin/loyalty/catalog",
    { name: draft.name, type: draft.type, costPoints: draft.costPoints },
    { shape: catalogItem },
  );

/** PUT /quorin/loyalty/catalog/{id}: the name and the price. */
export const editCatalogItem = (id: string, edit: CatalogEdit) =>
  putJson<unknown>(path`/quorin/loyalty/catalog/${id}`, { name: edit.name, costPoints: edit.costPoints });

/** PUT /quorin/loyalty/catalog/{id}/enabled: on or off the shelf. */
export const shelveCatalogItem = (id: string, enabled: boolean) =>
  putJson<unknown>(path`/quorin/loyalty/catalog/${id}/enabled`, { enabled });

/** DELETE /quorin/loyalty/catalog/{id} */
export const deleteCatalogItem = (id: string) => deleteJson<unknown>(path`/quorin/loyalty/catalog/${id}`);

// ---- gift cards (no cache: see the top of the file) -----------------------------------

/** POST /quorin/gift-card/issue */
export const issueGiftCard = (req: GiftCardIssueRequest) =>
  postJson(
    "/quorin/gift-card/issue",
    { balance: req.balance, currency: req.currency, ownerProfile: req.ownerProfile },
    { shape: giftCard },
  );

/** POST /quorin/gift-card/issue-batch */
export const issueGiftCardBatch = (req: GiftCardBatchRequest) =>
  postJson(
    "/quorin/gift-card/issue-batch",
    { count: req.count, balance: req.balance, currency: req.currency, ownerProfile: req.ownerProfile },
    { shape: giftCardBatchAnswer },
  );

/** GET /quorin/gift-card/{code} */
export const lookUpGiftCard = (code: string) => getJson(path`/quorin/gift-card/${code}`, { shape: giftCard });

/** POST /quorin/gift-card/deliver */
export const deliverGiftCard = (code: string) => postJson<unknown>("/quorin/gift-card/deliver", { code });

/** POST /quorin/gift-card/{code}/void: the answer's fields are merged into the row. */
export const voidGiftCard = (code: string) =>
  postJson(path`/quorin/gift-card/${code}/void`, {}, { shape: giftCardVoidAnswer });

// ---- keys and queries ------------------------------------------------------------------

export const roundTripKeys = {
  ...familyKeys("round-trip"),
  /** The list, unfiltered ("") or for one profile. */
  list: (profileId: string) => ["round-trip", "list", profileId] as const,
};

export const loyaltyKeys = {
  ...familyKeys("loyalty"),
  summary: () => ["loyalty", "summary"] as const,
  earnActions: () => ["loyalty", "earn-actions"] as const,
  catalog: () => ["loyalty", "catalog"] as const,
};

export const roundTripQueries = {
  list: (profileId: string) =>
    queryOptions({
      queryKey: roundTripKeys.list(profileId),
      queryFn: ({ signal }) => listRoundTrip(profileId, signal),
    }),
};

export const loyaltyQueries = {
  summary: () => queryOptions({ queryKey: loyaltyKeys.summary(), queryFn: ({ signal }) => getPointsSummary(signal) }),
  earnActions: () =>
    queryOptions({ queryKey: loyaltyKeys.earnActions(), queryFn: ({ signal }) => listEarnActions(signal) }),
  catalog: () => queryOptions({ queryKey: loyaltyKeys.catalog(), queryFn: ({ signal }) => listCatalog(signal) }),
};
