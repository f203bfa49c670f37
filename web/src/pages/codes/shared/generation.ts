import { useCallback, useRef } from "react";

/**
 * A generation counter for requests whose answers may arrive out of order:
 * `const gen = begin()` before sending, `isCurrent(gen)` before applying the
 * answer. Only the newest request may change the screen.
 */
export function useGeneration(): { begin: () => number; isCurrent: (gen: number) => boolean } {
  const counter = useRef(0);
  const begin = useCallback(() => ++counter.current, []);
  const isCurrent = useCallback((gen: number) => gen === counter.current, []);
  return { begin, isCurrent };
}

/** The message of a failure as the pages show it: the error's own text. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
