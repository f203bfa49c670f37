import { useMutation, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback, useEffect } from "react";
import { useAlertPair } from "./AlertPair";
import type { MessageGroup } from "./messageGroup";

export interface ActionOptions<V, R> {
  /** The write itself. */
  run: (vars: V) => Promise<R>;
  /** Keys whose queries are stale after a success (prefixes: a family's `all` covers the family). */
  invalidates?: readonly QueryKey[] | ((result: R, vars: V) => readonly QueryKey[]);
  /** Text of the success alert (none when absent). */
  success?: string | ((result: R, vars: V) => string | undefined);
  /** Runs after a success, once the invalidations have been started. */
  onSuccess?: (result: R, vars: V) => void;
  /** Runs after a failure; the alert pair already shows it. */
  onError?: (error: unknown, vars: V) => void;
  /** Also invalidate after a failure (a refused write may still mean the data moved on). */
  invalidateOnFailure?: boolean;
  /** Leave the alert pair untouched (the caller shows the outcome itself). */
  silent?: boolean;
  /** Report into this alert pair (a page's one banner shared by several actions) instead of an own one. */
  alerts?: ReturnType<typeof useAlertPair>;
  /** Starting this action hides the messages of the group's other actions. */
  group?: MessageGroup;
}

/**
 * A write on a page: the mutation, the invalidation of what it changed and the
 * alert pair that reports it. `perform` resolves with the result, or undefined
 * when the write failed (the failure is in the alert pair), so a form can keep
 * its input and a dialog stay open.
 */
export function useAction<V = void, R = unknown>(options: ActionOptions<V, R>) {
  const client = useQueryClient();
  const own = useAlertPair();
  const alerts = options.alerts ?? own;
  const { run, invalidates, success, onSuccess, onError, silent, invalidateOnFailure, group } = options;
  const mutation = useMutation<R, unknown, V>({ mutationFn: run });
  const { mutateAsync, reset } = mutation;
  const { report, fail, clear } = alerts;
  const resetAll = useCallback(() => {
    reset();
    clear();
  }, [reset, clear]);
  useEffect(() => group?.join(resetAll), [group, resetAll]);

  const settle = useCallback(
    async (vars: V, reportFailure: boolean): Promise<R> => {
      if (!silent) clear();
      group?.clearOthers(resetAll);
      let result: R;
      try {
        result = await mutateAsync(vars);
      } catch (error) {
        if (!silent && reportFailure) fail(error);
        if (invalidateOnFailure && Array.isArray(invalidates)) {
          for (const queryKey of invalidates as readonly QueryKey[]) void client.invalidateQueries({ queryKey });
        }
        if (reportFailure) onError?.(error, vars);
        throw error;
      }
      const keys = typeof invalidates === "function" ? invalidates(result, vars) : (invalidates ?? []);
      for (const queryKey of keys) void client.invalidateQueries({ queryKey });
      const text = typeof success === "function" ? success(result, vars) : success;
      if (!silent && text) report(text);
      onSuccess?.(result, vars);
      return result;
    },
    [
      client,
      mutateAsync,
      invalidates,
      success,
      onSuccess,
      onError,
      silent,
      invalidateOnFailure,
      clear,
      fail,
      report,
      group,
      resetAll,
    ],
  );
  const perform = useCallback((vars: V): Promise<R | undefined> => settle(vars, true).catch(() => undefined), [settle]);
  /** Like perform, but a failure rejects (no alert, no onError): the dialog that asked shows it itself. */
  const attempt = useCallback((vars: V): Promise<R> => settle(vars, false), [settle]);

  return {
    perform,
    attempt,
    busy: mutation.isPending,
    error: mutation.error,
    alerts,
    /** Hides the alert pair and forgets the last outcome. */
    reset: resetAll,
  };
}
