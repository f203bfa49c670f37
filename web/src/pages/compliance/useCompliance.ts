// Queries and actions of the compliance page.
import { useQuery } from "@tanstack/react-query";
import { liftSuppression, optOut, suppressionKeys, suppressionQueries, type OptOutRequest } from "../../api/compliance";
import { useAction } from "../../kit";

export function useSuppressionList() {
  return useQuery(suppressionQueries.list());
}

/** Adds a consumer's identifiers to the list on their behalf. */
export function useOptOut(onDone: () => void) {
  return useAction({
    run: (req: OptOutRequest) => optOut(req),
    invalidates: [suppressionKeys.all],
    success: (r) => `已退订 ${r.suppressed} 个标识(此后回灌/触达将跳过)`,
    onSuccess: onDone,
  });
}

/** Lifts an entry with the reason kept in its trail; a refusal shows the platform's text. */
export function useLift() {
  return useAction({
    run: ({ id, reason }: { id: string; reason: string; value: string }) => liftSuppression(id, reason),
    // A refused lift may still mean the list moved on: read it again either way.
    invalidates: [suppressionKeys.all],
    invalidateOnFailure: true,
    success: (_r, v) => `已解除抑制 ${v.value}(此后回灌/触达会重新包含该标识)`,
  });
}
