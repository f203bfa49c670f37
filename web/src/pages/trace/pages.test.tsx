import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import { auditKeys } from "@/api/audit";
import AntiforgeryPage from "./AntiforgeryPage";
import { anomalyKindLabel } from "./inspection-logic";
import TracePage, { TRACE_LOOK_UP_FIRST } from "./TracePage";

let sim: PageSim;

beforeEach(async () => {
  sim = await signedInSim();
});

/** Answers GET `path` with `body` until restored; every other request goes to the simulator. */
function answerWith(path: string, body: unknown) {
  const inner = globalThis.fetch;
  let active = true;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (active && req.method === "GET" && new URL(req.url).pathname === `/api/v1${path}`) return Response.json(body);
    return inner(req);
  });
  return () => {
    active = false;
  };
}

const EVENT = { id: "rsk_1", subjectType: "device", subjectId: "d1", score: 90, tier: "high", action: "block", ts: 1 };

describe("wrong-shaped answers show the page's failure with 重试, and 重试 reads again", () => {
  it.each<[string, string, unknown]>([
    ["an object where the risk events are listed", "/quorin/risk/events", {}],
    ["null where the anomalies are listed", "/quorin/audit-panel/anomalies", null],
    ["an object where the statistics are listed", "/quorin/audit-panel/stats", {}],
    ["a statistic without its count", "/quorin/audit-panel/stats", [{ kind: "channel_mismatch" }]],
    ["an object where a subject's type is written", "/quorin/risk/events", [{ ...EVENT, subjectType: { a: 1 } }]],
    ["a list where the overview is a record", "/quorin/reports/overview", []],
    ["an object where the alert count is shown", "/quorin/reports/overview", { anomalies: { n: 1 } }],
  ])("inspection: %s", async (_case, path, body) => {
    const restore = answerWith(path, body);
    const user = userEvent.setup();
    renderPage(<AntiforgeryPage />, "/antiforgery");
    expect(await screen.findByText(/平台答复格式不符/)).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "防伪稽查" })).toBeInTheDocument();
    // Nothing read is shown; the channel form stays.
    expect(screen.queryByText("验真结果分布")).toBeNull();
    expect(screen.queryByText(/^风险事件/)).toBeNull();
    expect(screen.getByRole("button", { name: "写入授权" })).toBeInTheDocument();

    restore();
    await user.click(screen.getByRole("button", { name: "重试" }));
    expect(await screen.findByText(/^风险事件\(\d+\)/)).toBeInTheDocument();
    expect(screen.queryByText(/平台答复格式不符/)).toBeNull();
  });

  it.each<[string, unknown]>([
    ["an object", {}],
    ["null", null],
    ["a node whose stage is an object", [{ id: "n1", stage: { x: 1 }, ts: 1 }]],
  ])("trace chain: %s", async (_case, body) => {
    const [{ token }] = await sim.api<[{ token: string }]>("GET", "/quorin/audit-panel/anomalies");
    const restore = answerWith(`/quorin/trace/tokens/${token}`, body);
    const user = userEvent.setup();
    renderPage(<TracePage />, "/trace");
    await user.type(screen.getByLabelText("token"), token);
    await user.click(screen.getByRole("button", { name: "查链" }));
    expect(await screen.findByText(/平台答复格式不符/)).toBeInTheDocument();

    restore();
    await user.click(screen.getByRole("button", { name: "重试" }));
    expect(await screen.findByText("该 token 暂无溯源节点")).toBeInTheDocument();
  });

  it.each<[string, unknown]>([
    ["a list", []],
    ["a text", "浙江"],
  ])("SKU origin: %s where a record of fields is expected", async (_case, body) => {
    const { waterSkuId } = (await (await sim.fetch("/__sim/codes/seed")).json()) as { waterSkuId: string };
    const restore = answerWith(`/quorin/trace/skus/${waterSkuId}`, body);
    const user = userEvent.setup();
    renderPage(<TracePage />, "/trace");
    await user.type(screen.getByLabelText("skuId"), waterSkuId);
    await user.click(screen.getByRole("button", { name: "查询" }));
    expect(await screen.findByText(/平台答复格式不符/)).toBeInTheDocument();

    restore();
    await user.click(screen.getByRole("button", { name: "重试" }));
    const table = await screen.findByRole("grid", { name: "SKU 静态溯源" });
    expect(await within(table).findByText("浙江杭州 · 千岛湖")).toBeInTheDocument();
  });
});

describe("trace node entry", () => {
  const writesTo = (token: string) => (_: string, el: Element | null) =>
    el?.tagName === "P" && el.textContent === `追加到 ${token}`;

  it("does not look as if it writes to a changed token until that token is looked up", async () => {
    const anomalies = await sim.api<{ token: string }[]>("GET", "/quorin/audit-panel/anomalies");
    const first = anomalies[0]!.token;
    const second = anomalies.find((a) => a.token !== first)!.token;
    const user = userEvent.setup();
    renderPage(<TracePage />, "/trace");
    const field = screen.getByLabelText("token");
    await user.type(field, first);
    await user.click(screen.getByRole("button", { name: "查链" }));
    expect(await screen.findByText(writesTo(first))).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "录入" })).toBeEnabled();

    await user.clear(field);
    await user.type(field, second);
    expect(screen.getByRole("button", { name: "录入" })).toBeDisabled();
    expect(screen.getByText(writesTo(first))).toBeInTheDocument();
    expect(screen.getByText(TRACE_LOOK_UP_FIRST)).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "查链" }));
    expect(await screen.findByText(writesTo(second))).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "录入" })).toBeEnabled();
    expect(screen.queryByText(TRACE_LOOK_UP_FIRST)).toBeNull();
  });
});

describe("inspection reads", () => {
  const ANOMALIES = "/api/v1/quorin/audit-panel/anomalies";

  it("reads the unfiltered anomalies once for the first screen and the detail card, and shows the kind chosen last", async () => {
    const all = await sim.api<{ token: string; kind: string }[]>("GET", "/quorin/audit-panel/anomalies");
    const stats = await sim.api<{ kind: string; count: number }[]>("GET", "/quorin/audit-panel/stats");
    const newest = all[0]!;
    const other = stats.find((s) => s.kind !== newest.kind)!;
    const user = userEvent.setup();
    const { client } = renderPage(<AntiforgeryPage />, "/antiforgery");
    const group = await screen.findByRole("group", { name: "异常类型" });
    expect(sim.count("GET", ANOMALIES)).toBe(1);
    const firstRow = () => within(screen.getByRole("grid", { name: "渠道异常明细" })).getAllByRole("row")[1];

    // The answer for a kind arrives after the user went back to every kind: it is not shown.
    const held = sim.hold("GET", ANOMALIES);
    let late: Promise<unknown> | undefined;
    const inner = globalThis.fetch;
    vi.stubGlobal("fetch", (input: RequestInfo | URL, init?: RequestInit) => {
      const answer = inner(input, init);
      if (new Request(input, init).url.includes("kind=")) late = answer.then((r) => r.text());
      return answer;
    });
    await user.click(within(group).getByRole("button", { name: `${anomalyKindLabel(other.kind)}:${other.count}` }));
    await held.reached;
    await user.click(within(group).getByRole("button", { name: "全部" }));
    await waitFor(() => expect(firstRow()).toHaveTextContent(newest.token));
    held.release();
    await late;
    await waitFor(() => expect(client.getQueryState(auditKeys.anomalies(other.kind))?.fetchStatus).toBe("idle"));
    expect(within(group).getByRole("button", { name: "全部" })).toHaveAttribute("aria-pressed", "true");
    expect(firstRow()).toHaveTextContent(newest.token);
  });

  it("a failed kind load shows the failure under its chip, never the unfiltered list, and offers no export", async () => {
    const all = await sim.api<{ token: string; kind: string }[]>("GET", "/quorin/audit-panel/anomalies");
    const stats = await sim.api<{ kind: string; count: number }[]>("GET", "/quorin/audit-panel/stats");
    const chosen = stats[0]!;
    const otherKind = all.find((a) => a.kind !== chosen.kind)!;
    const user = userEvent.setup();
    renderPage(<AntiforgeryPage />, "/antiforgery");
    const group = await screen.findByRole("group", { name: "异常类型" });
    expect(await screen.findByText(otherKind.token)).toBeInTheDocument();
    sim.before("GET", ANOMALIES, () => {
      throw new TypeError("Failed to fetch");
    });
    const chip = within(group).getByRole("button", { name: `${anomalyKindLabel(chosen.kind)}:${chosen.count}` });
    await user.click(chip);
    expect(await screen.findByRole("button", { name: "重试" })).toBeInTheDocument();
    expect(chip).toHaveAttribute("aria-pressed", "true");
    expect(screen.queryByText(otherKind.token)).toBeNull();
    expect(screen.getByRole("button", { name: "维权导出 CSV" })).toBeDisabled();
  });
});

describe("channel authorisation", () => {
  it("counts the channel against the platform's limit and holds the write while it is over", async () => {
    const user = userEvent.setup();
    renderPage(<AntiforgeryPage />, "/antiforgery");
    const write = await screen.findByRole("button", { name: "写入授权" });
    await user.type(screen.getByLabelText("批次 batchId"), "b_1");
    const channel = screen.getByLabelText("授权渠道(如 amazon-us)");
    await user.click(channel);
    await user.paste("c".repeat(101));
    expect(await screen.findByText("最多 100 个字符,已超出 1 个(101/100)")).toBeInTheDocument();
    expect(write).toBeDisabled();
    await user.type(channel, "{Backspace}");
    expect(await screen.findByText("100/100")).toBeInTheDocument();
    expect(write).toBeEnabled();
  });
});
