import { useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { useAlertPair } from "./AlertPair";

export interface PrivateActionOptions<V, R> {
  run: (vars: V) => Promise<R>;
  /** Keys whose queries are stale after a success. */
  invalidates?: readonly QueryKey[];
  /** Text of the success alert (none when absent). */
  success?: (result: R, vars: V) => string | undefined;
  onSuccess?: (result: R, vars: V) => void;
  /** Report to this alert pair (one pair shared by several actions) instead of an own one. */
  alerts?: ReturnType<typeof useAlertPair>;
}

/**
 * A write whose input or answer is a bearer value (a gift card's code): like
 * useAction, but outside the mutation cache, so neither the variables nor the
 * result outlive the component's own state. `perform` resolves with the
 * result, or undefined after a failure (shown in `alerts`).
 */
export function usePrivateAction<V, R>(options: PrivateActionOptions<V, R>) {
  const client = useQueryClient();
  const own = useAlertPair();
  const alerts = options.alerts ?? own;
  const [running, setRunning] = useState(0);
  const { run, invalidates, success, onSuccess } = options;
  const { report, fail, clear } = alerts;

  const perform = useCallback(
    async (vars: V): Promise<R | undefined> => {
      clear();
      setRunning((n) => n + 1);
      let result: R;
      try {
        result = await run(vars);
      } catch (error) {
        fail(error);
        return undefined;
      } finally {
        setRunning((n) => n - 1);
      }
      for (const queryKey of invalidates ?? []) void client.invalidateQueries({ queryKey });
      const text = success?.(result, vars);
      if (text) report(text);
      onSuccess?.(result, vars);
      return result;
    },
    [client, run, invalidates, success, onSuccess, clear, fail, report],
  );

  return { perform, busy: running > 0, alerts };
}
