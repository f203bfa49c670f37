import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resolveUrl, setCredentialSource } from "../api/core";
import { EARLY_FRESH_MS, earlyReadsWaiting, resetEarlyReads, sendEarly } from "../api/early";
import { postJson } from "../api/endpoint";
import { getLivePulse } from "../api/reports";
import { request } from "../api/request";
import { installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { signedInSim, type PageSim } from "../test/renderPage";
import {
  clearLocalSession,
  currentAccessToken,
  currentOrgId,
  refreshSession,
  sessionCredentials,
} from "../session/client";
import { KEYS } from "../session/storage";
import { firstReads } from "../pages/dashboard/DashboardPage.reads";
import { startEarlyReads } from "./earlyReads";

const ACCESS = "GET /api/v1/platform/products/quorin/access";
const START_CHUNKS = Symbol.for("pelkor.startChunks");
const chunks = globalThis as { [START_CHUNKS]?: unknown };

let sim: PageSim;
let before: number;

beforeEach(async () => {
  resetEarlyReads();
  setCredentialSource(sessionCredentials);
  sim = await signedInSim();
  before = sim.requests.length;
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
  delete chunks[START_CHUNKS];
  document.head.querySelectorAll('link[rel="modulepreload"]').forEach((l) => l.remove());
  resetEarlyReads();
});

const sentSince = () => sim.requests.slice(before);
const preloaded = () =>
  Array.from(document.head.querySelectorAll<HTMLLinkElement>('link[rel="modulepreload"]'), (l) =>
    l.getAttribute("href"),
  );

describe("a start's early reads", () => {
  it("signed in at the dashboard: the access check, the page's first reads, its chunks and the shell's", () => {
    chunks[START_CHUNKS] = {
      shell: ["/assets/SignedInShell.js", "/assets/kit.js"],
      pages: {
        "dashboard/DashboardPage": ["/assets/DashboardPage.js", "/assets/kit.js"],
        "codes/issue/IssuePage": ["/assets/IssuePage.js"],
      },
    };
    startEarlyReads({ pathname: "/", search: "" });
    expect(sentSince()[0]).toBe(ACCESS);
    expect(sentSince()).toHaveLength(1 + firstReads().length);
    expect(earlyReadsWaiting()).toBe(1 + firstReads().length);
    expect(preloaded()).toEqual(["/assets/SignedInShell.js", "/assets/kit.js", "/assets/DashboardPage.js"]);
  });

  it("at a page without first reads: the access check only", () => {
    startEarlyReads({ pathname: "/issue", search: "" });
    expect(sentSince()).toEqual([ACCESS]);
  });

  it.each<[string, () => void]>([
    ["signed out", () => clearLocalSession()],
    [
      "with an expired token",
      () => {
        const set = JSON.parse(sessionStorage.getItem(KEYS.tokens)!) as { expiresAt: number };
        sessionStorage.setItem(KEYS.tokens, JSON.stringify({ ...set, expiresAt: Date.now() - 1000 }));
      },
    ],
    ["in the desktop shell (its first screen comes from the native session)", () => void installFakeBridge()],
  ])("%s: nothing", (_, arrange) => {
    arrange();
    chunks[START_CHUNKS] = { shell: ["/assets/SignedInShell.js"], pages: {} };
    startEarlyReads({ pathname: "/dashboard", search: "" });
    expect(sentSince()).toEqual([]);
    expect(preloaded()).toEqual([]);
  });
});

const LIVE = "/quorin/reports/live";

const asked = () => sim.count("GET", `/api/v1${LIVE}`);
const sendLiveEarly = (token = currentAccessToken()!, org = currentOrgId() ?? "") =>
  sendEarly(resolveUrl(LIVE), token, org);

describe("an answer asked for early", () => {
  it("is taken by the first request for it, through either client, and by that one only", async () => {
    sendLiveEarly();
    expect(asked()).toBe(1);
    const first = await getLivePulse();
    expect(first.recentScans).toBeInstanceOf(Array);
    expect(asked()).toBe(1);
    expect(earlyReadsWaiting()).toBe(0);
    await getLivePulse();
    expect(asked()).toBe(2);

    sendLiveEarly();
    const res = await request(LIVE);
    expect(res.status).toBe(200);
    expect(asked()).toBe(3);
  });

  it.each<[string, () => Promise<void> | void]>([
    ["with another organisation", () => sendLiveEarly(currentAccessToken()!, "org_other")],
    [
      "before a renewal",
      async () => {
        sendLiveEarly();
        await refreshSession();
      },
    ],
    [
      "longer ago than an answer stays fresh",
      () => {
        vi.useFakeTimers({ toFake: ["Date"] });
        sendLiveEarly();
        vi.setSystemTime(Date.now() + EARLY_FRESH_MS + 1);
      },
    ],
  ])("is not taken when sent %s: the request asks again", async (_, early) => {
    await early();
    const before = asked();
    await getLivePulse();
    expect(asked()).toBe(before + 1);
  });

  it.each<[string, () => Promise<unknown>]>([
    ["the request core", () => postJson("/quorin/experiences/exp_none/publish").catch(() => 0)],
    ["the authorised request", () => request("/quorin/reports/live", { method: "POST", body: "{}" })],
  ])("are all dropped by a write through %s, so a read after it asks afresh", async (_, write) => {
    sendLiveEarly();
    await write();
    expect(earlyReadsWaiting()).toBe(0);
    const before = asked();
    await getLivePulse();
    expect(asked()).toBe(before + 1);
  });

  it("rejects a taker whose signal aborts, as a fetch would", async () => {
    const held = sim.hold("GET", `/api/v1${LIVE}`);
    sendLiveEarly();
    await held.reached;
    const ctrl = new AbortController();
    const taking = getLivePulse(ctrl.signal);
    ctrl.abort();
    await expect(taking).rejects.toMatchObject({ name: "AbortError" });
    held.release();
  });

  it("is dropped when nobody takes it in time", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "Date"] });
    sendLiveEarly();
    expect(earlyReadsWaiting()).toBe(1);
    vi.advanceTimersByTime(EARLY_FRESH_MS);
    expect(earlyReadsWaiting()).toBe(0);
  });
});
