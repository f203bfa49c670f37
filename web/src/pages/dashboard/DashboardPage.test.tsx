import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { QueryClient } from "@tanstack/react-query";
import { createQueryClient } from "../../api/query";
import type { PeriodOverview } from "../../api/reports";
import { presetRange } from "../../kit";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import DashboardPage from "./DashboardPage";
import { prefetch } from "./DashboardPage.prefetch";
import { firstReads } from "./DashboardPage.reads";
import { loadWorld } from "./map/worldMap";
import { resetEarlyReads } from "../../api/early";
import { startEarlyReads } from "../../shell/earlyReads";

// jsdom has no canvas nor layout for ECharts to draw on: the chart instance is
// a stand-in here, and the world canvas gets no drawing context (the real map
// is drawn by the browser suite); the option building, the outlines and the
// world's hit-testing are the real ones.
vi.mock("echarts/core", async (importOriginal) => {
  const real = await importOriginal<typeof import("echarts/core")>();
  const chart = { on() {}, resize() {}, dispose() {}, setOption() {} };
  return { ...real, init: () => chart };
});

// A whole dashboard answers from the in-process simulator; give a busy machine time.
configure({ asyncUtilTimeout: 5000 });

let sim: PageSim;
/** Every request the page sent, as "path?query" under the API base. */
let sent: string[];
/** Answers served instead of the simulator's. */
let served: Array<{ match: (at: string) => boolean; body: unknown }>;

beforeEach(async () => {
  resetEarlyReads();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  sim = await signedInSim();
  sent = [];
  served = [];
  const inner = globalThis.fetch;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(new Request(input, init).url);
    const at = url.pathname.replace(/^\/api\/v1/, "") + url.search;
    sent.push(at);
    const answer = served.find((s) => s.match(at));
    if (answer) {
      return new Response(JSON.stringify(answer.body), {
        status: 200,
        headers: { "content-type": "application/json" },
      });
    }
    return inner(input, init);
  });
});

const OVERVIEW = "/quorin/reports/overview";
const isPeriod = (at: string) => at.startsWith(`${OVERVIEW}?`);
const under = (path: string) => (at: string) => at === path || at.startsWith(`${path}?`);

const kpiValue = (label: string) =>
  within(screen.getByRole("button", { name: new RegExp(`^${label} `) })).getByTestId("kpi-value");

async function drawn() {
  await screen.findByRole("button", { name: /^本期扫码 / });
  await screen.findByTestId("match-rate");
  await screen.findByRole("list", { name: "最近扫码" });
  await screen.findByRole("list", { name: "AI 洞察" });
  await screen.findByRole("region", { name: "赋码工作流" });
  await screen.findByRole("list", { name: "Top 国家" });
}

async function chooseRange(current: string, next: string) {
  const user = userEvent.setup();
  await user.click(screen.getByRole("button", { name: current }));
  await user.click(await screen.findByRole("button", { name: next }));
}

describe("operations dashboard", () => {
  // The route's prefetch starts the visit's reads before the page renders: the
  // page's own reads take its answers, in flight or already in.
  it.each<[string, (client: QueryClient) => Promise<void>]>([
    ["rendered without a prefetch", async () => {}],
    ["prefetched, answers in flight", async (client) => prefetch(client)],
    [
      "prefetched, answers in",
      async (client) => {
        prefetch(client);
        await waitFor(() => expect(client.isFetching()).toBe(0));
      },
    ],
    [
      "its first reads sent at the start, then prefetched",
      async (client) => {
        startEarlyReads({ pathname: "/dashboard", search: "" });
        sent = sent.filter((s) => !s.startsWith("/platform/products/"));
        prefetch(client);
      },
    ],
  ])("asks for each answer of a visit once: %s", async (_, before) => {
    const client = createQueryClient();
    await before(client);
    renderPage(<DashboardPage />, "/dashboard", "*", client);
    await drawn();
    const get = (p: string) => sent.filter((s) => s === p || s.startsWith(`${p}?`));
    for (const p of ["/quorin/reports/live", "/quorin/reports/insights", "/quorin/reports/geo"]) {
      expect(get(p)).toHaveLength(1);
    }
    // The range's overview and the summary of the checklist.
    expect(get("/quorin/reports/overview")).toHaveLength(2);
    expect(get("/quorin/reports/overview").filter((s) => !s.includes("?"))).toHaveLength(1);
    // This range's match rate and the previous period's.
    expect(new Set(get("/quorin/reports/match-rate")).size).toBe(2);
    expect(get("/quorin/reports/match-rate")).toHaveLength(2);
    expect(get("/quorin/reports/trend")).toHaveLength(1);
    for (const p of ["/quorin/experiences", "/quorin/campaigns", "/quorin/credentials"]) expect(get(p)).toHaveLength(1);
  });

  it("draws the world map in the commit that shows the figures when its outline and answers are in", async () => {
    await loadWorld();
    const client = createQueryClient();
    prefetch(client);
    await waitFor(() => expect(client.isFetching()).toBe(0));
    renderPage(<DashboardPage />, "/dashboard", "*", client);
    await screen.findByTestId("kpis");
    expect(screen.getByTestId("scan-map").dataset.painted).toMatch(/^country:/);
  });

  it("lists as its first reads exactly what a visit reads, so the start's answers are all taken", async () => {
    renderPage(<DashboardPage />, "/dashboard");
    await drawn();
    await waitFor(() => expect([...sent].sort()).toEqual([...firstReads()].sort()));
  });

  it("keeps the last range's figures on screen until the new range's answer arrives", async () => {
    renderPage(<DashboardPage />, "/dashboard");
    await drawn();
    const thirty = kpiValue("本期扫码").textContent;
    const { from, to } = presetRange("7d");
    const seven = await sim.api<PeriodOverview>("GET", `${OVERVIEW}?from=${from}&to=${to}`);
    const held = sim.hold("GET", `/api/v1${OVERVIEW}`);
    await chooseRange("近 30 天", "近 7 天");
    await held.reached;
    await screen.findByText(/本期 vs 前 7 天/);
    expect(screen.queryByLabelText("加载运营总览")).toBeNull();
    expect(kpiValue("本期扫码").textContent).toBe(thirty);
    held.release();
    await waitFor(() => expect(kpiValue("本期扫码").textContent).toBe(seven.period.scans.toLocaleString("zh-CN")));
    expect(screen.getByRole("list", { name: "Top 国家" })).toBeInTheDocument();
  });

  describe("wrong-shaped answers", () => {
    it.each<[string, (good: PeriodOverview) => unknown]>([
      ["an empty object", () => ({})],
      ["null", () => null],
      ["a list", () => []],
      ["an object where the scan series should be a list", (g) => ({ ...g, series: { ...g.series, scans: {} } })],
      ["an object where a figure is drawn", (g) => ({ ...g, period: { ...g.period, scans: { n: 1 } } })],
      [
        "a text where the cumulative codes should be a record",
        (g) => ({ ...g, cumulative: { ...g.cumulative, codes: "x" } }),
      ],
    ])("a period overview of %s shows the error state, and 重试 recovers", async (_name, spoil) => {
      const { from, to } = presetRange("30d");
      const good = await sim.api<PeriodOverview>("GET", `${OVERVIEW}?from=${from}&to=${to}`);
      served.push({ match: isPeriod, body: spoil(good) });
      renderPage(<DashboardPage />, "/dashboard");
      expect(await screen.findByText("加载失败")).toBeInTheDocument();
      expect(screen.getByText(/平台答复格式不符/)).toBeInTheDocument();
      served = [];
      await userEvent.setup().click(screen.getByRole("button", { name: "重试" }));
      await drawn();
    });

    it.each([
      ["live pulse", "/quorin/reports/live", { last1h: {}, last24h: {}, recentScans: {} }],
      ["insights", "/quorin/reports/insights", { insights: null }],
      ["match rate", "/quorin/reports/match-rate", []],
      ["scan map", "/quorin/reports/geo", { level: "country", buckets: {} }],
    ])("a wrong %s answer leaves its card's placeholder and the rest of the page", async (_name, path, body) => {
      served.push({ match: under(path), body });
      renderPage(<DashboardPage />, "/dashboard");
      await screen.findByRole("button", { name: /^本期扫码 / });
      await screen.findByRole("region", { name: "赋码工作流" });
      // Every other card has drawn its answer.
      const others: Record<string, () => Promise<unknown>> = {
        "/quorin/reports/live": () => screen.findByRole("list", { name: "最近扫码" }),
        "/quorin/reports/insights": () => screen.findByRole("list", { name: "AI 洞察" }),
        "/quorin/reports/match-rate": () => screen.findByTestId("match-rate"),
        "/quorin/reports/geo": () => screen.findByRole("list", { name: "Top 国家" }),
      };
      for (const [p, shown] of Object.entries(others)) if (p !== path) await shown();
      if (!path.endsWith("/geo")) expect(screen.queryByText("加载失败")).toBeNull();
      if (path.endsWith("/live")) {
        expect(screen.queryByRole("list", { name: "最近扫码" })).toBeNull();
        expect(screen.getAllByText("—").length).toBeGreaterThanOrEqual(2);
      }
      if (path.endsWith("/insights")) expect(screen.queryByRole("list", { name: "AI 洞察" })).toBeNull();
      if (path.endsWith("/match-rate")) expect(screen.queryByTestId("match-rate")).toBeNull();
      if (path.endsWith("/geo")) {
        // The map's card says it has no answer, never that nobody scanned.
        expect(await screen.findByText("加载失败")).toBeInTheDocument();
        expect(screen.getByText(/平台答复格式不符/)).toBeInTheDocument();
        expect(screen.queryByText("暂无该层级扫码数据。")).toBeNull();
        expect(screen.queryByText(/^共 0 次$/)).toBeNull();
      }
    });

    it("a wrong summary counts as nothing in the checklist", async () => {
      served.push({ match: (at) => at === OVERVIEW, body: { codes: { total: "many" } } });
      // No campaigns either, so the count rests on the summary alone (the seed has campaigns).
      served.push({ match: (at) => at === "/quorin/campaigns", body: [] });
      renderPage(<DashboardPage />, "/dashboard");
      const panel = await screen.findByRole("region", { name: "赋码工作流" });
      // The simulator has issued codes, so only the refused summary leaves step 1 open.
      expect(within(panel).getByRole("button", { name: /1\s*发码/ })).toHaveAttribute("data-status", "active");
      expect(within(panel).getByText("下一步:生成一批不透明二维码,印上解析中转域。")).toBeInTheDocument();
      await screen.findByRole("button", { name: /^本期扫码 / });
    });
  });
});

describe("stock figures", () => {
  it("gives the gift cards' outstanding cents in yuan beside the figure", async () => {
    const before = await sim.api<{ giftCards?: { outstandingBalance?: number } }>("GET", "/quorin/reports/overview");
    const start = before.giftCards?.outstandingBalance ?? 0;
    await sim.api("POST", "/quorin/gift-card/issue", { balance: 123456 });
    renderPage(<DashboardPage />, "/dashboard");
    await drawn();
    const total = start + 123456;
    const tile = (await screen.findByText("礼品卡在外余额")).closest(".pelkor-card") as HTMLElement;
    expect(within(tile).getByText(`${total.toLocaleString("zh-CN")} 分`)).toBeTruthy();
    expect(
      within(tile).getByText(
        `合 ¥${Math.floor(total / 100).toLocaleString("zh-CN")}.${String(total % 100).padStart(2, "0")}`,
      ),
    ).toBeTruthy();
  });
});
