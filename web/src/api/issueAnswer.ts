// The answer to an issue request holds up to 1,000,000 codes (about 17 MB of
// JSON). The platform writes it as the head members, then "tokens" last, an
// array of fixed-width plain codes; reading that form by position is several
// times cheaper than the generic parse. Any other form is parsed generically.

const TOKENS = '"tokens":[';

/** The issue answer's JSON text, parsed; the same value as `JSON.parse(text)`. */
export function readIssueAnswer(text: string): unknown {
  return readFixedWidth(text) ?? JSON.parse(text);
}

function readFixedWidth(text: string): Record<string, unknown> | null {
  const at = text.lastIndexOf(TOKENS);
  if (at < 0) return null;
  const start = at + TOKENS.length;
  const close = text.lastIndexOf("]");
  if (close < start || text.slice(close + 1).trim() !== "}") return null;
  let head: unknown;
  try {
    head = JSON.parse(`${text.slice(0, at)}"tokens":[]}`);
  } catch {
    return null;
  }
  if (typeof head !== "object" || head === null || Array.isArray(head)) return null;
  const tokens: string[] = [];
  if (close > start) {
    if (text[start] !== '"') return null;
    const width = text.indexOf('"', start + 1) - start - 1;
    const stride = width + 3; // quotes and comma
    const length = close - start + 1; // with the missing last comma
    if (width <= 0 || length % stride !== 0) return null;
    const body = text.slice(start, close);
    // Escapes would change a code's text: only plain codes are read by position.
    if (body.includes("\\")) return null;
    for (let p = start; p < close; p += stride) {
      if (text[p] !== '"' || text[p + width + 1] !== '"' || (p + stride < close && text[p + width + 2] !== ","))
        return null;
      tokens.push(text.slice(p + 1, p + 1 + width));
    }
  }
  (head as Record<string, unknown>).tokens = tokens;
  return head as Record<string, unknown>;
}
