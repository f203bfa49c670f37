import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderPage, signedInSim, type CodeSim } from "../testing";
import IssuePage from "./IssuePage";

let sim: CodeSim;

beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

interface Sent {
  idempotencyKey: string;
  count: number;
}

/** Records issue requests; the answer to the first `lose` of them is lost after the platform handled it. */
function interceptIssues(lose: number) {
  const sent: Sent[] = [];
  const inner = globalThis.fetch;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (req.method === "POST" && new URL(req.url).pathname.endsWith("/quorin/codes/batch")) {
      sent.push(JSON.parse(await req.clone().text()) as Sent);
      const res = await inner(req);
      if (sent.length <= lose) throw new TypeError("Failed to fetch");
      return res;
    }
    return inner(req);
  });
  return sent;
}

async function ready() {
  const user = userEvent.setup();
  renderPage(<IssuePage />, "/issue");
  // The first segment is chosen once the segments load.
  await waitFor(() => expect(screen.getByRole("button", { name: /选择号段|A1/ })).toBeTruthy());
  await user.type(screen.getByLabelText(/件标识/), "SKU-TEST");
  return user;
}

const issueButton = () => screen.getByRole("button", { name: "生成并设为「一物一码」" });

describe("issuing", () => {
  it("retries a lost answer with the same key and gets the same batch, a new key only after a success or a change", async () => {
    const sent = interceptIssues(1);
    const before = (await sim.api<unknown[]>("GET", "/quorin/codes/batches")).length;
    const user = await ready();

    await user.click(issueButton());
    expect(await screen.findByText(/^无法连接平台/)).toBeTruthy();
    await user.click(issueButton());
    const result = await screen.findByRole("region", { name: "发码结果" });
    expect(sent).toHaveLength(2);
    expect(sent[1]!.idempotencyKey).toBe(sent[0]!.idempotencyKey);
    expect((await sim.api<unknown[]>("GET", "/quorin/codes/batches")).length).toBe(before + 1);
    expect(within(result).getByText("100")).toBeTruthy();

    // Same form after a success: a new batch.
    await user.click(issueButton());
    await waitFor(() => expect(sent).toHaveLength(3));
    expect(sent[2]!.idempotencyKey).not.toBe(sent[1]!.idempotencyKey);

    // A failure, then a change of the form: a new key as well.
    interceptIssues(1);
    const count = screen.getByLabelText("数量");
    await user.click(issueButton());
    await screen.findByText(/^无法连接平台/);
    await user.clear(count);
    await user.type(count, "5");
    await user.click(issueButton());
    await waitFor(() => expect(sent).toHaveLength(5));
    expect(sent[4]!.idempotencyKey).not.toBe(sent[3]!.idempotencyKey);
    expect(sent[4]!.count).toBe(5);
    // The lost fourth answer's batch exists; the changed form asked for another one.
    expect((await sim.api<unknown[]>("GET", "/quorin/codes/batches")).length).toBe(before + 4);
  });

  it("announces the batch, starts the next one without its name and note, and an export clears the issue's error", async () => {
    URL.createObjectURL = vi.fn(() => "blob:x");
    URL.revokeObjectURL = vi.fn();
    const user = await ready();
    const label = `春季 ${crypto.randomUUID().slice(0, 6)}`;
    await user.type(screen.getByLabelText("批次名(可选)"), label);
    await user.type(screen.getByLabelText("备注(可选)"), "首批");
    await user.click(issueButton());
    const result = await screen.findByRole("region", { name: "发码结果" });
    const announced = screen.getAllByRole("status").find((s) => /^已生成 /.test(s.textContent ?? ""));
    expect(announced?.textContent).toMatch(/^已生成 100 个码,批次 \S+$/);
    const batchId = announced!.textContent!.split("批次 ")[1]!;
    expect(within(result).getByText(batchId)).toBeTruthy();
    expect(screen.getByLabelText("批次名(可选)")).toHaveValue("");
    expect(screen.getByLabelText("备注(可选)")).toHaveValue("");
    expect(screen.getByLabelText(/件标识/)).toHaveValue("SKU-TEST");

    interceptIssues(1);
    await user.click(issueButton());
    expect(await screen.findByText(/^无法连接平台/)).toBeTruthy();
    const row = await waitFor(() => {
      const found = screen.getAllByRole("row").find((r) => r.textContent?.includes(label));
      expect(found).toBeTruthy();
      return found!;
    });
    await user.click(within(row).getByRole("button", { name: "行操作" }));
    await user.click(await screen.findByRole("menuitem", { name: "导出 CSV" }));
    expect(await screen.findByText(`批次 ${batchId} 的 CSV 已开始下载。`)).toBeTruthy();
    expect(screen.queryByText(/^无法连接平台/)).toBeNull();
  });

  it.each([
    ["0", false],
    ["1.5", false],
    ["1000001", false],
    ["1", true],
    ["1000000", true],
  ])("count %j enables issuing: %s", async (text, enabled) => {
    const user = await ready();
    const count = screen.getByLabelText("数量");
    await user.clear(count);
    if (text) await user.type(count, text);
    if (enabled) expect(issueButton()).toBeEnabled();
    else expect(issueButton()).toBeDisabled();
    if (text && !enabled) expect(screen.getByText("数量需为 1 到 1,000,000 之间的整数")).toBeTruthy();
  });
});

describe("segments", () => {
  const segmentsRead = () => sim.count("GET", "/api/v1/quorin/codes/segments");

  it("archiving the selected segment reads the list again once and drops it from the picker", async () => {
    const user = await ready();
    expect(screen.getByRole("button", { name: /分组前缀/ }).textContent).toContain("A1");
    expect(segmentsRead()).toBe(1);
    await user.click(screen.getByRole("button", { name: "管理号段" }));
    const a1 = await screen.findByRole("region", { name: "号段 A1" });
    await user.click(within(a1).getByRole("button", { name: "归档" }));
    expect(await screen.findByText("号段 A1 已归档(停止发码)。")).toBeTruthy();
    await waitFor(() => expect(within(a1).getByText("已归档")).toBeTruthy());
    expect(segmentsRead()).toBe(2);
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("region", { name: "号段 A1" })).toBeNull());
    expect(screen.getByRole("button", { name: /分组前缀/ }).textContent).toContain("B2");
  });

  it("choosing 不预设 for a segment with a default type clears it", async () => {
    await sim.api("PUT", "/quorin/codes/segments/A1", { defaultResolutionType: "sku" });
    const user = await ready();
    await user.click(screen.getByRole("button", { name: "管理号段" }));
    const a1 = await screen.findByRole("region", { name: "号段 A1" });
    await user.click(within(a1).getByRole("button", { name: /默认用途/ }));
    // The drawer's modal hides the select's popover from the accessibility tree in jsdom.
    const list = await screen.findByRole("listbox", { hidden: true });
    await user.click(within(list).getByRole("option", { name: "不预设", hidden: true }));
    await user.click(within(a1).getByRole("button", { name: "保存" }));
    expect(await screen.findByText("号段 A1 已保存。")).toBeTruthy();
    const segments = await sim.api<{ prefix: string; defaultResolutionType?: string }[]>(
      "GET",
      "/quorin/codes/segments",
    );
    expect(segments.find((s) => s.prefix === "A1")?.defaultResolutionType).toBeUndefined();
  });

  it("counts a segment's name against the platform's limit and holds its save while over", async () => {
    const user = await ready();
    await user.click(screen.getByRole("button", { name: "管理号段" }));
    const a1 = await screen.findByRole("region", { name: "号段 A1" });
    const name = within(a1).getByLabelText("名称");
    await user.clear(name);
    await user.click(name);
    await user.paste("线".repeat(201));
    expect(within(a1).getByText("最多 200 个字符,已超出 1 个(201/200)")).toBeTruthy();
    expect(within(a1).getByRole("button", { name: "保存" })).toBeDisabled();
    await user.type(name, "{Backspace}");
    expect(within(a1).getByText("200/200")).toBeTruthy();
    await user.click(within(a1).getByRole("button", { name: "保存" }));
    expect(await screen.findByText("号段 A1 已保存。")).toBeTruthy();
  });
});

describe("looking up a code", () => {
  it("names the status in the shared words, with the platform's value as the tooltip", async () => {
    const [code] = await sim.api<{ token: string }[]>("GET", "/quorin/codes?status=printed&limit=1");
    const token = code!.token;
    const user = userEvent.setup();
    renderPage(<IssuePage />, "/issue");
    await user.type(await screen.findByLabelText("token"), token);
    await user.click(screen.getByRole("button", { name: "查询" }));
    const found = await screen.findByLabelText("查询结果");
    const chip = within(found).getByText("状态 已印刷");
    expect(chip.closest("[title]")?.getAttribute("title")).toBe("printed");
    expect(within(found).queryByText(/状态 printed/)).toBeNull();
  });
});
