// Reads through the agent gateway on the console's query layer. A read is
// keyed by its client (one per gateway set-up), method and parameters, so
// the answer to what is asked now is the one shown, an answer for an earlier
// question or another client never is, and nothing outlives its last reader.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import type { GatewayClient } from "./client";

// A number per client (or per function bound to one) for query keys.
const ids = new WeakMap<object, number>();
let lastId = 0;
export function gatewayId(of: object | null): number {
  if (!of) return 0;
  let id = ids.get(of);
  if (id === undefined) ids.set(of, (id = ++lastId));
  return id;
}

export const gatewayKeys = {
  method: (client: GatewayClient | null, method: string) => ["gateway", gatewayId(client), method] as const,
  read: (client: GatewayClient | null, method: string, params: Record<string, unknown>) =>
    [...gatewayKeys.method(client, method), params] as const,
};

export interface GatewayReadOptions<T> {
  /** Shapes the answer. */
  select: (answer: unknown) => T;
  enabled?: boolean;
  /** While a new question is out, the previous answer stays on screen. */
  keepPrevious?: boolean;
}

/** `method` with `params` once a client is there (and `enabled`). */
export function useGatewayRead<T>(
  client: GatewayClient | null,
  method: string,
  params: Record<string, unknown>,
  { select, enabled = true, keepPrevious = false }: GatewayReadOptions<T>,
) {
  return useQuery({
    queryKey: gatewayKeys.read(client, method, params),
    queryFn: () => client!.call<unknown>(method, params),
    select,
    enabled: enabled && client !== null,
    placeholderData: keepPrevious ? keepPreviousData : undefined,
    gcTime: 0,
  });
}
