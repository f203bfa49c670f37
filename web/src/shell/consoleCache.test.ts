// A page visit's reads start once per visit: React may render a route several
// times before it shows, and the visit a signed-in start began at boot is
// taken over by the router's first location at that address.
import { describe, expect, it, vi } from "vitest";
import { createQueryClient, prefetchVisit } from "../api/query";
import { startVisit } from "./consoleCache";

const DASHBOARD = "dashboard/DashboardPage";
const ISSUE = "codes/issue/IssuePage";

type Visit = [modulePath: string, address: string, key?: string];

/** How many times the dashboard's prefetch ran over the visits (its live pulse is asked once per run). */
function dashboardStarts(visits: Visit[]): number {
  const client = createQueryClient();
  const fetchQuery = vi.spyOn(client, "fetchQuery").mockResolvedValue(undefined);
  for (const [modulePath, address, key] of visits) {
    const url = new URL(address, "http://console.test");
    startVisit(client, modulePath, { pathname: url.pathname, search: url.searchParams }, key);
  }
  return fetchQuery.mock.calls.filter(([options]) => options.queryKey.join("/") === "reports/live").length;
}

describe("startVisit", () => {
  it.each<[string, Visit[], number]>([
    [
      "one visit rendered three times",
      [
        [DASHBOARD, "/dashboard", "k1"],
        [DASHBOARD, "/dashboard", "k1"],
        [DASHBOARD, "/dashboard", "k1"],
      ],
      1,
    ],
    [
      "a boot visit and the router's first location there",
      [
        [DASHBOARD, "/dashboard"],
        [DASHBOARD, "/dashboard", "default"],
      ],
      1,
    ],
    [
      "a boot visit at / and the router's move to /dashboard",
      [
        [DASHBOARD, "/"],
        [DASHBOARD, "/dashboard", "k1"],
      ],
      1,
    ],
    [
      "a new visit of the same page",
      [
        [DASHBOARD, "/dashboard", "k1"],
        [DASHBOARD, "/dashboard", "k2"],
      ],
      2,
    ],
    [
      "a boot visit, then another address of the page",
      [
        [DASHBOARD, "/dashboard"],
        [DASHBOARD, "/dashboard?from=x", "k1"],
      ],
      2,
    ],
    // History entries the router did not make all carry the key "default".
    [
      "two pages under the same key",
      [
        [ISSUE, "/issue", "default"],
        [DASHBOARD, "/dashboard", "default"],
      ],
      1,
    ],
    ["a page without a prefetch module", [[ISSUE, "/issue", "k1"]], 0],
  ])("%s", (_, visits, starts) => {
    expect(dashboardStarts(visits)).toBe(starts);
  });
});

describe("a visit's prefetched answers", () => {
  it("stay fresh through the visit's renders and are stale once another visit begins", async () => {
    const client = createQueryClient();
    const at = { pathname: "/issue", search: new URLSearchParams() };
    let calls = 0;
    const read = { queryKey: ["probe"], queryFn: () => Promise.resolve(`answer ${++calls}`) };
    startVisit(client, ISSUE, at, "k1");
    prefetchVisit(client, [read]);
    await vi.waitFor(() => expect(client.isFetching()).toBe(0));
    // A read with the client's defaults, as a page's hook makes it.
    startVisit(client, ISSUE, at, "k1");
    expect(await client.fetchQuery(read)).toBe("answer 1");
    // Another page reading the same key, after the dashboard prefetched it, reads afresh.
    startVisit(client, ISSUE, at, "k2");
    expect(await client.fetchQuery(read)).toBe("answer 2");

    // An answer that comes in after its visit has ended is not fresh either.
    let answer!: (text: string) => void;
    const slow = { queryKey: ["slow"], queryFn: () => new Promise<string>((resolve) => (answer = resolve)) };
    prefetchVisit(client, [slow]);
    startVisit(client, ISSUE, at, "k3");
    await vi.waitFor(() => expect(answer).toBeDefined());
    answer("late");
    await vi.waitFor(() => expect(client.isFetching()).toBe(0));
    let asked = 0;
    await client.fetchQuery({ queryKey: ["slow"], queryFn: () => Promise.resolve(`again ${++asked}`) });
    expect(asked).toBe(1);
  });
});
