import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startLoopback, type Answer, type Seen } from "../test/loopback";
import { liftSuppression, optOut } from "./compliance";

let next: (seen: Seen) => Answer = () => ({ status: 200, body: "{}" });
let server: Awaited<ReturnType<typeof startLoopback>>;

beforeAll(async () => {
  server = await startLoopback((s) => next(s));
});
afterAll(() => server.close());
beforeEach(() => {
  server.seen.length = 0;
  next = () => ({ status: 200, body: '{"suppressed":1}' });
  vi.stubEnv("VITE_API_BASE", `${server.origin}/api/v1`);
  return () => vi.unstubAllEnvs();
});

describe("suppression requests", () => {
  it.each([
    [{ phone: " +86 139 0000 1234 " }, { phone: "+86 139 0000 1234" }],
    [{ email: " a@example.com", phone: "   ", reason: "" }, { email: "a@example.com" }],
    [
      { email: "a@example.com", reason: " 来电 " },
      { email: "a@example.com", reason: "来电" },
    ],
  ])("opt-out %j sends %j", async (req, body) => {
    await optOut(req);
    expect(server.seen[0]).toMatchObject({ method: "POST", url: "/api/v1/quorin/suppression/opt-out" });
    expect(JSON.parse(server.seen[0]!.body)).toEqual(body);
  });

  it("takes a 204 answer to a lift as success", async () => {
    next = () => ({ status: 204 });
    await expect(liftSuppression("sup_1", "书面同意")).resolves.toBeUndefined();
  });

  it("sends the lift reason with the removal and raises the platform refusal", async () => {
    await liftSuppression("sup/1 x", " 书面同意 & 核验 ");
    expect(server.seen[0]!.method).toBe("DELETE");
    const url = new URL(server.seen[0]!.url, "http://x");
    expect(url.pathname).toBe("/api/v1/quorin/suppression/sup%2F1%20x");
    expect(url.searchParams.get("reason")).toBe("书面同意 & 核验");

    next = () => ({ status: 403, body: '{"message":"权限不足"}' });
    await expect(liftSuppression("sup_1", "x")).rejects.toThrow('quorin API 403: {"message":"权限不足"}');
  });
});
