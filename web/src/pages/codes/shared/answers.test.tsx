// The code pages under answers of the wrong shape: the failure shows inside
// the page (with "重试" where the page has an error state), never a crash.
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import IssuePage from "../issue/IssuePage";
import CodeDetailPage from "../library/CodeDetailPage";
import CodeLibraryPage from "../library/CodeLibraryPage";
import { renderPage, signedInSim, type CodeSim } from "../testing";

let sim: CodeSim;
let token: string;

beforeEach(async () => {
  sim = await signedInSim();
  const issued = await sim.api<{ tokens: string[] }>("POST", "/quorin/codes/batch", {
    segmentPrefix: "C3",
    count: 1,
    idempotencyKey: crypto.randomUUID(),
  });
  token = issued.tokens[0]!;
});
afterEach(cleanup);

/** Answers GET requests to `path` with `body` (JSON) while `wrong.on` holds; others reach the simulator. */
function answerWith(path: string, body: unknown) {
  const wrong = { on: true };
  const inner = globalThis.fetch;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (wrong.on && req.method === "GET" && new URL(req.url).pathname === `/api/v1${path}`) {
      return new Response(JSON.stringify(body), { status: 200, headers: { "content-type": "application/json" } });
    }
    return inner(req);
  });
  return wrong;
}

type Page = "issue" | "library" | "detail";

function open(page: Page) {
  const pages: Record<Page, [ReactNode, string, string]> = {
    issue: [<IssuePage />, "/issue", "*"],
    library: [<CodeLibraryPage />, "/code-library", "*"],
    detail: [<CodeDetailPage />, `/codes/${token}`, "/codes/:token"],
  };
  const [element, path, pattern] = pages[page];
  return renderPage(element, path, pattern);
}

const codePath = () => `/quorin/codes/${token}`;
const batchRow = { batchId: "b1", segmentPrefix: "A1", count: 1, seqStart: 1, seqEnd: 1, byStatus: {}, createdAt: 1 };

describe("wrong-shaped answers", () => {
  it.each<[string, Page, () => string, unknown, string]>([
    ["batch list as an object", "issue", () => "/quorin/codes/batches", {}, "应为列表"],
    ["batch list as null", "issue", () => "/quorin/codes/batches", null, "应为列表"],
    ["a batch count as text", "issue", () => "/quorin/codes/batches", [{ ...batchRow, count: "1" }], "[0].count"],
    ["status counts as a list", "issue", () => "/quorin/codes/batches", [{ ...batchRow, byStatus: [] }], "byStatus"],
    ["code list as an object", "library", () => "/quorin/codes", {}, "应为列表"],
    ["code list as null", "library", () => "/quorin/codes", null, "应为列表"],
    ["a token as an object", "library", () => "/quorin/codes", [{ token: { a: 1 }, status: "printed" }], "[0].token"],
    ["code as an empty object", "detail", codePath, {}, "token"],
    ["code as null", "detail", codePath, null, "应为对象"],
    ["a status as a list", "detail", codePath, { token: "X", status: ["void"] }, "status"],
  ])("%s shows the page's error state with 重试", async (_case, page, path, body, detail) => {
    answerWith(path(), body);
    open(page);
    await screen.findByRole("button", { name: "重试" });
    expect(screen.getByText("加载失败")).toBeTruthy();
    expect(screen.getByText(new RegExp(`平台答复格式不符.*${detail.replace(/[[\].]/g, "\\$&")}`))).toBeTruthy();
    if (page === "issue") expect(screen.getByText("发一批码")).toBeTruthy();
    if (page === "detail") expect(screen.getByRole("button", { name: "返回发码" })).toBeTruthy();
  });

  it("retry reads the answer again and shows it once it fits", async () => {
    const wrong = answerWith("/quorin/codes", { rows: [] });
    const user = userEvent.setup();
    open("library");
    const retry = await screen.findByRole("button", { name: "重试" });
    wrong.on = false;
    await user.click(retry);
    const grid = await screen.findByRole("grid", { name: "全部码" });
    await waitFor(() => expect(within(grid).getAllByRole("row").length).toBeGreaterThan(1));
    expect(screen.queryByText("加载失败")).toBeNull();
  });

  it.each<[string, Page, () => string, unknown, () => Promise<void>]>([
    [
      "segments as an object: the form offers a new segment",
      "issue",
      () => "/quorin/codes/segments",
      {},
      async () => expect(await screen.findByLabelText("新号段前缀")).toBeTruthy(),
    ],
    [
      "domains as null: only the platform default",
      "issue",
      () => "/quorin/domains",
      null,
      async () => {
        await screen.findByText("发一批码");
        expect(screen.getByTestId("preview-link").textContent).toMatch(/^https:\/\/qr\.quorin\.example\/q\//);
      },
    ],
    [
      "scans as an object: no scans",
      "detail",
      () => `/quorin/codes/${token}/scans`,
      {},
      async () => expect(await screen.findByText("暂无扫码记录")).toBeTruthy(),
    ],
    [
      "segments with a prefix as a number: only 全部号段",
      "library",
      () => "/quorin/codes/segments",
      [{ prefix: 7, status: "active", issuedCount: 0 }],
      async () => {
        const grid = await screen.findByRole("grid", { name: "全部码" });
        await waitFor(() => expect(within(grid).getAllByRole("row").length).toBeGreaterThan(1));
        expect(screen.getByRole("button", { name: /号段/ }).textContent).toContain("全部号段");
      },
    ],
  ])("%s, silently", async (_case, page, path, body, check) => {
    answerWith(path(), body);
    open(page);
    await check();
    expect(screen.queryByText("加载失败")).toBeNull();
  });
});
