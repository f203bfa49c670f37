import { useMemo, useRef } from "react";

/**
 * A generation counter for requests whose answers may arrive out of order:
 * `const gen = begin()` before sending, `isCurrent(gen)` before applying the
 * answer. Only the newest request may change the screen.
 */
export function useGeneration(): { begin: () => number; isCurrent: (gen: number) => boolean } {
  const counter = useRef(0);
  // One stable object, so callers may list it in hook dependencies.
  return useMemo(() => ({ begin: () => ++counter.current, isCurrent: (gen: number) => gen === counter.current }), []);
}
