import { afterEach, describe, expect, it, vi } from "vitest";
import { storageGet, storageRemove, storageSet } from "./storage";

afterEach(() => vi.unstubAllGlobals());

/** A storage area that counts writes and can refuse them. */
function area(refuse = false) {
  const data = new Map<string, string>();
  let writes = 0;
  const s = {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => {
      writes++;
      if (refuse) throw new DOMException("quota", "QuotaExceededError");
      data.set(k, v);
    },
    removeItem: (k: string) => void data.delete(k),
    get writes() {
      return writes;
    },
  };
  return s;
}

describe("browser storage", () => {
  it("probes an area once, then reads and writes it directly", () => {
    const local = area();
    vi.stubGlobal("localStorage", local);
    for (let i = 0; i < 5; i++) expect(storageGet("local", "k")).toBeNull();
    storageSet("local", "k", "v");
    expect(storageGet("local", "k")).toBe("v");
    // One probe write, one real write.
    expect(local.writes).toBe(2);

    // Another area object (another frame, a test's stand-in) is probed again.
    const other = area();
    vi.stubGlobal("localStorage", other);
    expect(storageGet("local", "k")).toBeNull();
    expect(other.writes).toBe(1);
  });

  it("skips an area that refuses writes, without throwing", () => {
    vi.stubGlobal("sessionStorage", area(true));
    expect(storageGet("session", "k")).toBeNull();
    expect(() => storageSet("session", "k", "v")).not.toThrow();
    expect(() => storageRemove("session", "k")).not.toThrow();
  });
});
