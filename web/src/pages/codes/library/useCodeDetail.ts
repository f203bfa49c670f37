// Queries and actions of the code detail. Outcomes of every action go to the
// page's one alert pair.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { batchKeys } from "../../../api/batches";
import { assignCovert, codeKeys, codeQueries, verifyCovert, voidCode, type Code } from "../../../api/codes";
import { addTraceNode, traceKeys, traceQueries } from "../../../api/trace";
import { useAction, useAlertPair } from "../../../kit";

export type Outcome = ReturnType<typeof useAlertPair>;

export function useCode(token: string) {
  return useQuery(codeQueries.detail(token));
}

/** The scans; a failed load shows as none. */
export function useScans(token: string) {
  const query = useQuery(codeQueries.scans(token));
  return { scans: query.data ?? [], loading: query.isPending && !query.isError };
}

/** The trace chain; a failed load shows as none. */
export function useTraceChain(token: string) {
  return useQuery(traceQueries.chain(token)).data ?? [];
}

/** Voids the code: the answer replaces the record on screen; lists and batch counts are read again. */
export function useVoid(token: string, outcome: Outcome) {
  const client = useQueryClient();
  return useAction({
    run: async (reason: string | undefined) => {
      const updated = await voidCode(token, reason);
      client.setQueryData<Code>(codeKeys.detail(token), updated);
      return updated;
    },
    invalidates: [codeKeys.lists(), batchKeys.all],
    silent: true,
    onSuccess: () => outcome.report("已作废"),
    onError: (e) => outcome.fail(e),
  });
}

/** Issues a covert mark, handed to `show` for the one-time dialog, and checks one. */
export function useCovert(token: string, outcome: Outcome, show: (mark: string) => void) {
  const assign = useAction({
    // The mark goes straight to the dialog: the mutation cache never holds it.
    run: async () => show((await assignCovert(token)).covert),
    // The record now says the code has a mark: the next issue asks first.
    invalidates: [codeKeys.detail(token)],
    silent: true,
    onError: (e) => outcome.fail(e),
  });
  const verify = useAction({
    run: (covert: string) => verifyCovert(token, covert.trim()),
    silent: true,
    onError: (e) => outcome.fail(e),
  });
  return { assign, verify };
}

/** Adds a trace node to the code; the chain is read again. */
export function useAddTraceNode(token: string, outcome: Outcome, onAdded: () => void) {
  return useAction({
    run: ({ stage, note }: { stage: string; note: string }) => {
      const text = note.trim();
      return addTraceNode(token, stage, text ? { note: text } : undefined);
    },
    invalidates: [traceKeys.chain(token)],
    silent: true,
    onSuccess: () => {
      onAdded();
      outcome.report("已录入溯源节点");
    },
    onError: (e) => outcome.fail(e),
  });
}
