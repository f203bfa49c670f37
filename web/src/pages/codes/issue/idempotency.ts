// One idempotency key per form content. A retry of the same form (after an
// error or a lost answer) reuses the key, so the platform answers with the
// batch it already made instead of issuing a second one; a change of the form
// or a success starts a new key.

export function newIdempotencyKey(): string {
  const c = globalThis.crypto;
  if (typeof c?.randomUUID === "function") return c.randomUUID();
  const b = c.getRandomValues(new Uint8Array(16));
  b[6] = (b[6]! & 0x0f) | 0x40;
  b[8] = (b[8]! & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

export class IdempotencyKeys {
  private fingerprint: string | null = null;
  private key = "";

  constructor(private readonly make: () => string = newIdempotencyKey) {}

  /** The key for a request with this content: the same until the content changes or a request succeeds. */
  keyFor(fingerprint: string): string {
    if (fingerprint !== this.fingerprint) {
      this.fingerprint = fingerprint;
      this.key = this.make();
    }
    return this.key;
  }

  /** After a success: the next request, even with the same content, is a new batch. */
  succeeded(): void {
    this.fingerprint = null;
  }
}
