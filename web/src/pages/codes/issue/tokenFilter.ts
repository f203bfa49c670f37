// Filtering up to 1,000,000 tokens without blocking the page: the work is cut
// into slices that each take a few milliseconds, and a newer query cancels an
// older run.

export const FILTER_SLICE = 25_000;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** Case-insensitive substring test for one query. */
export function tokenMatcher(query: string): (token: string) => boolean {
  const q = query.trim();
  if (!q) return () => true;
  const re = new RegExp(escapeRegExp(q), "i");
  return (token) => re.test(token);
}

/**
 * Steps of a filter run: each `next()` scans one slice; the final value is the
 * list of matching indexes into `tokens`.
 */
export function* filterSteps(
  tokens: readonly string[],
  query: string,
  slice = FILTER_SLICE,
): Generator<number, number[], void> {
  const match = tokenMatcher(query);
  const hits: number[] = [];
  for (let start = 0; start < tokens.length; start += slice) {
    const end = Math.min(tokens.length, start + slice);
    for (let i = start; i < end; i++) if (match(tokens[i]!)) hits.push(i);
    if (end < tokens.length) yield end;
  }
  return hits;
}

/**
 * Runs a filter slice by slice on macrotasks; `onDone` gets the matching
 * indexes. The returned function cancels the run.
 */
export function runFilter(
  tokens: readonly string[],
  query: string,
  onDone: (hits: number[] | null) => void,
  schedule: (fn: () => void) => void = (fn) => setTimeout(fn, 0),
): () => void {
  const steps = filterSteps(tokens, query);
  let cancelled = false;
  const step = () => {
    if (cancelled) return;
    const r = steps.next();
    if (r.done) onDone(r.value);
    else schedule(step);
  };
  // An empty query matches everything: no work to slice.
  if (!query.trim()) onDone(null);
  else schedule(step);
  return () => {
    cancelled = true;
  };
}
