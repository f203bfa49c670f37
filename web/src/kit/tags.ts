/** Appends the comma-separated pieces of `text` to `tags`, trimmed, without blanks or repeats. */
export function commitTags(tags: string[], text: string): string[] {
  const out = tags.slice();
  for (const raw of text.split(",")) {
    const piece = raw.trim();
    if (piece && !out.includes(piece)) out.push(piece);
  }
  return out;
}
