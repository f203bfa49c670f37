// The query layer: one QueryClient per signed-in console, with defaults that
// keep the console's rules — nothing is retried automatically, nothing is
// refetched behind the user's back on focus or reconnect, and a page shows
// fresh data on every visit (cached answers are shown while the new one loads).
// Each endpoint family file exports a key factory and query options beside its
// fetchers; the newest answer wins because keys change, never by counters.
import { QueryClient } from "@tanstack/react-query";

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: false,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        refetchOnMount: true,
        staleTime: 0,
        gcTime: 5 * 60_000,
      },
      mutations: { retry: false },
    },
  });
}

/** Key factory of one endpoint family: every key starts with the family's name. */
export function familyKeys<const F extends string>(family: F) {
  return {
    all: [family] as const,
    of: <const P extends readonly unknown[]>(...parts: P) => [family, ...parts] as const,
  };
}
