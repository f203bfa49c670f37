// Suppression list (identifier-level opt-outs) of the compliance page.
import { callJson, getJson, path, postJson, withQuery } from "./endpoint";

export interface SuppressionEntry {
  id: string;
  identifierType: string;
  identifierValue: string;
  scope?: string;
  reason?: string;
  ts: number | string;
}

export interface OptOutRequest {
  email?: string;
  phone?: string;
  reason?: string;
}

/** GET /quorin/suppression */
export const listSuppression = (signal?: AbortSignal) => getJson<SuppressionEntry[]>("/quorin/suppression", { signal });

const trimmed = (v: string | undefined) => (v && v.trim() ? v.trim() : undefined);

/** POST /quorin/suppression/opt-out; each field only when non-blank, trimmed. */
export const optOut = (req: OptOutRequest) =>
  postJson<{ suppressed: number }>("/quorin/suppression/opt-out", {
    email: trimmed(req.email),
    phone: trimmed(req.phone),
    reason: trimmed(req.reason),
  });

/**
 * DELETE /quorin/suppression/{id}?reason=…: the reason goes with the request
 * so the platform keeps it in the entry's trail. Refusals throw with the
 * platform's text.
 */
export const liftSuppression = (id: string, reason: string) =>
  callJson<unknown>("DELETE", withQuery(path`/quorin/suppression/${id}`, { reason: reason.trim() }));
