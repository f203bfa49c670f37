// Mentions: "@" and a name being typed right before the cursor open a list
// of agents and skills; picking one puts "@<id> " in its place.

export interface MentionCandidate {
  id: string;
  name: string;
  kind: "agent" | "skill";
}

export const MENTION_LIMIT = 8;

/** The text typed after "@" right before the cursor, or null when no mention is being typed. */
export function mentionQuery(text: string, cursor: number): string | null {
  const m = /@([A-Za-z0-9_.-]*)$/.exec(text.slice(0, cursor));
  return m ? m[1]! : null;
}

/** Up to 8 candidates whose id or name holds the query (case-insensitive). */
export function mentionCandidates(
  agents: readonly { id: string; name?: unknown }[],
  skills: readonly { id: string; name: string }[],
  query: string,
): MentionCandidate[] {
  const q = query.toLowerCase();
  const all: MentionCandidate[] = [
    ...agents.map((a) => ({ id: a.id, name: typeof a.name === "string" ? a.name : a.id, kind: "agent" as const })),
    ...skills.map((s) => ({ id: s.id, name: s.name, kind: "skill" as const })),
  ];
  return all.filter((c) => c.id.toLowerCase().includes(q) || c.name.toLowerCase().includes(q)).slice(0, MENTION_LIMIT);
}

/** The text with the mention being typed replaced by "@<id> ", and the new cursor. */
export function insertMention(text: string, cursor: number, id: string): { text: string; cursor: number } {
  const query = mentionQuery(text, cursor) ?? "";
  const start = cursor - query.length - 1;
  const inserted = `@${id} `;
  return { text: text.slice(0, start) + inserted + text.slice(cursor), cursor: start + inserted.length };
}

/** The text with `insert` put in place of the selection. */
export function insertAt(text: string, start: number, end: number, insert: string): { text: string; cursor: number } {
  const s = Math.max(0, Math.min(start, text.length));
  const e = Math.max(s, Math.min(end, text.length));
  return { text: text.slice(0, s) + insert + text.slice(e), cursor: s + insert.length };
}
