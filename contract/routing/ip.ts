// IPv4 addresses as unsigned 32-bit integers, and CIDR ranges.

const ADDRESS = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;

/** A dotted quad as uint32, or undefined when it is not one (each group 0–255). */
export function parseIpv4(text: string): number | undefined {
  const m = ADDRESS.exec(text.trim());
  if (!m) return undefined;
  let n = 0;
  for (let i = 1; i <= 4; i++) {
    const g = Number(m[i]);
    if (g > 255) return undefined;
    n = n * 256 + g;
  }
  return n;
}

export interface Ipv4Range {
  start: number;
  end: number;
}

/** "a.b.c.d" or "a.b.c.d/n" (n 0–32) as an inclusive range; undefined when malformed. */
export function parseRange(text: string): Ipv4Range | undefined {
  const t = text.trim();
  const slash = t.indexOf("/");
  const addr = parseIpv4(slash < 0 ? t : t.slice(0, slash));
  if (addr === undefined) return undefined;
  if (slash < 0) return { start: addr, end: addr };
  const bits = t.slice(slash + 1);
  if (!/^\d{1,2}$/.test(bits) || Number(bits) > 32) return undefined;
  const size = 2 ** (32 - Number(bits));
  const start = Math.floor(addr / size) * size;
  return { start, end: start + size - 1 };
}

export const isRange = (text: string) => parseRange(text) !== undefined;

/** uint32 as a dotted quad, most significant byte first. */
export function formatIpv4(n: number): string {
  return [24, 16, 8, 0].map((shift) => Math.floor(n / 2 ** shift) % 256).join(".");
}

export function inRange(ip: number, r: Ipv4Range): boolean {
  return ip >= r.start && ip <= r.end;
}

/** ISO 3166 alpha-2 form: two letters, upper-cased; undefined otherwise. */
export function countryCode(text: string): string | undefined {
  const t = text.trim().toUpperCase();
  return /^[A-Z]{2}$/.test(t) ? t : undefined;
}
