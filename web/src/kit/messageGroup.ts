import { useState } from "react";

/**
 * Actions of one page area whose messages show in different places: when one
 * of them starts, the others' messages go, so the page never shows the
 * outcome of an earlier action next to the new one.
 */
export interface MessageGroup {
  /** Adds a member's way of hiding its message; returns the way to leave. */
  join(clear: () => void): () => void;
  /** Hides every member's message except `keep`'s. */
  clearOthers(keep?: () => void): void;
}

export function useMessageGroup(): MessageGroup {
  const [group] = useState<MessageGroup>(() => {
    const members = new Set<() => void>();
    return {
      join(clear) {
        members.add(clear);
        return () => void members.delete(clear);
      },
      clearOthers(keep) {
        for (const clear of members) if (clear !== keep) clear();
      },
    };
  });
  return group;
}
