// The session client is the credential source of the request core: what it
// holds is what every request carries, read at the moment of sending.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { request, setCredentialSource } from "../api";
import { startLoopback } from "../test/loopback";
import { resetSessionClientForTesting, sessionCredentials, storeTokens } from "./client";

let server: Awaited<ReturnType<typeof startLoopback>>;
beforeAll(async () => {
  server = await startLoopback(() => ({ status: 200, body: "{}" }));
});
afterAll(() => server.close());
beforeEach(() => {
  server.seen.length = 0;
  resetSessionClientForTesting();
  setCredentialSource(sessionCredentials);
  vi.stubEnv("VITE_API_BASE", `${server.origin}/api/v1`);
  return () => vi.unstubAllEnvs();
});

function signIn(expiresIn: number, accessToken = "tok-1") {
  storeTokens(
    { accessToken, refreshToken: "r", idToken: "", expiresAt: Date.now() + expiresIn, orgId: "org_1" },
    undefined,
    false,
  );
}

describe("session credentials on requests", () => {
  it.each([
    ["valid", 3_600_000, "Bearer tok-1"],
    ["expired 10 s ago (grace)", -10_000, "Bearer tok-1"],
    ["expired a minute ago", -60_000, undefined],
  ])("a token that is %s", async (_name, expiresIn, expected) => {
    signIn(expiresIn);
    await request("/x");
    expect(server.seen[0]?.headers.authorization).toBe(expected);
    expect(server.seen[0]?.headers["x-enterprise-id"]).toBe(expected ? "org_1" : undefined);
  });

  it("reads the token at the moment of sending, so a renewal takes effect at once", async () => {
    signIn(3_600_000, "old");
    await request("/x");
    signIn(3_600_000, "new");
    await request("/x");
    expect(server.seen.map((s) => s.headers.authorization)).toEqual(["Bearer old", "Bearer new"]);
  });
});
