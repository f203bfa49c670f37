// Suppression list (identifier-level opt-outs) of the compliance page.
import { queryOptions } from "@tanstack/react-query";
import {
  optOutResult,
  suppressionList,
  type OptOutRequest,
  type OptOutResult,
  type SuppressionEntry,
} from "@contract/suppression.ts";
import { callJson, getJson, path, postJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export type { OptOutRequest, OptOutResult, SuppressionEntry };

/** GET /quorin/suppression */
export const listSuppression = (signal?: AbortSignal) =>
  getJson("/quorin/suppression", { signal, shape: suppressionList });

const trimmed = (v: string | undefined) => (v && v.trim() ? v.trim() : undefined);

/** POST /quorin/suppression/opt-out; each field only when non-blank, trimmed. */
export const optOut = (req: OptOutRequest) =>
  postJson(
    "/quorin/suppression/opt-out",
    { email: trimmed(req.email), phone: trimmed(req.phone), reason: trimmed(req.reason) },
    { shape: optOutResult },
  );

/**
 * DELETE /quorin/suppression/{id}?reason=…: the reason goes with the request
 * so the platform keeps it in the entry's trail. Refusals throw with the
 * platform's text.
 */
export const liftSuppression = (id: string, reason: string) =>
  callJson<unknown>("DELETE", withQuery(path`/quorin/suppression/${id}`, { reason: reason.trim() }));

export const suppressionKeys = {
  ...familyKeys("suppression"),
  list: () => ["suppression", "list"] as const,
};

export const suppressionQueries = {
  list: () => queryOptions({ queryKey: suppressionKeys.list(), queryFn: ({ signal }) => listSuppression(signal) }),
};
