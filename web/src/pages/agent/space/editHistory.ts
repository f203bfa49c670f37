// Versions of edited messages, per conversation in the window's storage:
// message id → its texts, oldest first, the current one last.

export type EditVersions = Record<string, string[]>;

/** How many versions a message keeps (the oldest after the original go first). */
export const VERSION_LIMIT = 20;

/** Reads the stored versions; anything malformed counts as absent. */
export function readVersions(raw: unknown): EditVersions {
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) return {};
  const out: EditVersions = {};
  for (const [id, list] of Object.entries(raw as Record<string, unknown>))
    if (Array.isArray(list) && list.length > 0 && list.every((v) => typeof v === "string")) out[id] = list as string[];
  return out;
}

/**
 * The versions after a message changed from `previous` to `next`: the first
 * change keeps the original; an unchanged text adds nothing; past the limit the
 * original stays and the oldest edit goes.
 */
export function withVersion(all: EditVersions, id: string, previous: string, next: string): EditVersions {
  if (previous === next) return all;
  const list = all[id]?.length ? [...all[id]!] : [previous];
  // A change made elsewhere (another window, the gateway) is kept as a version too.
  if (list[list.length - 1] !== previous) list.push(previous);
  list.push(next);
  while (list.length > VERSION_LIMIT) list.splice(1, 1);
  return { ...all, [id]: list };
}

/** Earlier versions a message can go back to (newest first), without its current text. */
export function olderVersions(all: EditVersions, id: string, current: string): string[] {
  const list = all[id] ?? [];
  const seen = new Set([current]);
  const out: string[] = [];
  for (let i = list.length - 1; i >= 0; i--) {
    const v = list[i]!;
    if (seen.has(v)) continue;
    seen.add(v);
    out.push(v);
  }
  return out;
}
