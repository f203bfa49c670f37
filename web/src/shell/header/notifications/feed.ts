import type { PlatformNotification } from "./types";

export const BELL_KEEP = 50;
export const SEEN_KEEP = 500;

/** Puts `n` at the front, replacing an entry with the same id, keeping at most `keep`. */
export function pushFront(
  list: PlatformNotification[],
  n: PlatformNotification,
  keep = BELL_KEEP,
): PlatformNotification[] {
  return [n, ...list.filter((x) => x.id !== n.id)].slice(0, keep);
}

/**
 * A loaded list with the stream arrivals that came in while it loaded
 * (newest first) put back at its front: the load must not drop them.
 */
export function mergeLoaded(
  loaded: PlatformNotification[],
  arrivedNewestFirst: readonly PlatformNotification[],
  keep = BELL_KEEP,
): PlatformNotification[] {
  let list = loaded.slice(0, keep);
  for (let i = arrivedNewestFirst.length - 1; i >= 0; i--) list = pushFront(list, arrivedNewestFirst[i]!, keep);
  return list;
}

/** Remembers ids in arrival order and forgets the oldest past the limit. */
export class SeenIds {
  private readonly ids = new Set<string>();
  constructor(private readonly limit = SEEN_KEEP) {}

  /** True when the id was new. */
  add(id: string): boolean {
    if (this.ids.has(id)) return false;
    this.ids.add(id);
    while (this.ids.size > this.limit) {
      const oldest = this.ids.values().next().value as string;
      this.ids.delete(oldest);
    }
    return true;
  }

  has(id: string): boolean {
    return this.ids.has(id);
  }

  get size(): number {
    return this.ids.size;
  }
}

export function badgeText(count: number): string {
  return count > 99 ? "99+" : String(count);
}

/** One read lowers the count by one, never below 0. */
export function afterRead(count: number, wasUnread: boolean): number {
  return wasUnread ? Math.max(0, count - 1) : count;
}
