// The query layer: one QueryClient per signed-in console, with defaults that
// keep the console's rules — nothing is retried automatically, nothing is
// refetched behind the user's back on focus or reconnect, and a page shows
// fresh data on every visit (cached answers are shown while the new one loads).
// Each endpoint family file exports a key factory and query options beside its
// fetchers; the newest answer wins because keys change, never by counters.
import { QueryClient, type FetchQueryOptions, type Query, type QueryKey } from "@tanstack/react-query";

/**
 * How long an answer a visit asked for before its page rendered (see
 * `prefetchVisit`) counts as fresh: the page's own first reads take it
 * instead of asking again. Long enough for a slow first render, short enough
 * that a later read in the same page asks the platform again.
 */
export const VISIT_FRESH_MS = 10_000;

// Query → the time of the answer a visit's prefetch brought. Only that answer
// is fresh: a refetch or an invalidation replaces or marks it, and the query is
// stale at once again.
const visitAnswers = new WeakMap<Query, number>();

const staleness = (query: Query) => (visitAnswers.get(query) === query.state.dataUpdatedAt ? VISIT_FRESH_MS : 0);

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: false,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        refetchOnMount: true,
        staleTime: staleness,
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

/** A family's query options (`<family>Queries.x(...)`), as a visit's prefetch hands them over. */
export interface VisitRead {
  queryKey: QueryKey;
  queryFn?: unknown;
}

/**
 * A new visit has begun: the answers an earlier visit's prefetch brought are
 * stale again, so the new visit's pages (another page reading the same key,
 * or the next visit of the same one) read afresh.
 */
export function endVisitAnswers(client: QueryClient): void {
  visitCounts.set(client, (visitCounts.get(client) ?? 0) + 1);
  for (const query of client.getQueryCache().getAll()) visitAnswers.delete(query);
}

// Visits ended per client: an answer that comes in after its visit has ended is not fresh.
const visitCounts = new WeakMap<QueryClient, number>();

/**
 * Starts a visit's reads before its page renders (a route's prefetch): each
 * one is asked now, even when the cache holds an answer (a new visit reads
 * fresh), and the page's own reads of the same keys then share the request in
 * flight or take its answer. A failed read is left to the page, which asks
 * again when it mounts.
 */
export function prefetchVisit(client: QueryClient, reads: readonly VisitRead[]): void {
  const visit = visitCounts.get(client) ?? 0;
  for (const read of reads) {
    void client
      .fetchQuery({ ...(read as FetchQueryOptions), staleTime: 0 })
      .then(() => {
        if ((visitCounts.get(client) ?? 0) !== visit) return;
        const query = client.getQueryCache().find({ queryKey: read.queryKey, exact: true });
        if (query?.state.status === "success") visitAnswers.set(query, query.state.dataUpdatedAt);
      })
      .catch(() => undefined);
  }
}
