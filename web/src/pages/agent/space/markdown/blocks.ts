// Long Markdown in independent blocks, so a streamed answer re-parses only
// its growing tail: split at blank lines outside fenced code and display
// math. Texts with reference-style definitions stay whole (a definition must
// be seen by every block that uses it), and short texts are not split.
export const SPLIT_FROM = 4000;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const REFERENCE = /^ {0,3}\[[^\]\n]+\]:\s/m;

export function markdownBlocks(text: string): string[] {
  if (text.length < SPLIT_FROM || REFERENCE.test(text)) return [text];
  return splitBlocks(text);
}

/**
 * The blocks of a text that grew from `previous` (a streamed answer): the
 * previous blocks but the last are kept, only the rest is split again. A block
 * starts outside code and math, so splitting from there gives what splitting
 * the whole text would.
 */
export function grownBlocks(text: string, previous: { text: string; blocks: string[] } | null): string[] {
  if (
    !previous ||
    previous.blocks.length < 2 ||
    !text.startsWith(previous.text) ||
    text.length < SPLIT_FROM ||
    REFERENCE.test(text.slice(previous.text.length - 200))
  )
    return markdownBlocks(text);
  const kept = previous.blocks.slice(0, -1);
  const last = previous.blocks[previous.blocks.length - 1]!;
  const from = previous.text.lastIndexOf(last);
  if (from < 0) return markdownBlocks(text);
  return [...kept, ...splitBlocks(text.slice(from))];
}

function splitBlocks(text: string): string[] {
  const lines = text.split("\n");
  const blocks: string[] = [];
  let current: string[] = [];
  let fence: string | null = null;
  let math = false;
  const close = () => {
    if (current.some((l) => l.trim())) blocks.push(current.join("\n"));
    current = [];
  };
  // Blank lines seen outside code and math, held until the next line says
  // whether they end the block (an indented line continues it).
  let blanks = 0;
  for (const line of lines) {
    if (!fence && !math && line.trim() === "") {
      blanks++;
      continue;
    }
    if (blanks > 0) {
      if (/^\s/.test(line)) current.push(...Array<string>(blanks).fill(""));
      else close();
      blanks = 0;
    }
    const f = FENCE.exec(line);
    if (fence) {
      if (f && f[1]![0] === fence[0] && f[1]!.length >= fence.length && !line.slice(f[0].length).trim()) fence = null;
    } else if (f) fence = f[1]!;
    else if (line.trim() === "$$") math = !math;
    current.push(line);
  }
  close();
  return blocks.length ? blocks : [text];
}
