import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { answerWith } from "../../../test/answerWith";
import { renderPage, signedInSim, type CodeSim } from "../testing";
import BindingPage from "./BindingPage";

let sim: CodeSim;

beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

type User = ReturnType<typeof userEvent.setup>;

async function openTask(user: User, name: RegExp) {
  await user.click(screen.getByRole("tab", { name }));
}

async function pick(user: User, label: RegExp, option: RegExp) {
  await user.click(screen.getByRole("button", { name: label }));
  await user.click(await screen.findByRole("option", { name: option }));
  await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
}

async function issue(count: number, label = `t-${crypto.randomUUID().slice(0, 6)}`) {
  const batch = await sim.api<{ batchId: string; tokens: string[] }>("POST", "/quorin/codes/batch", {
    segmentPrefix: "C3",
    count,
    label,
    idempotencyKey: crypto.randomUUID(),
  });
  return { ...batch, label };
}

const BATCHES = "/api/v1/quorin/codes/batches";

describe("binding workbench on wrong-shaped answers", () => {
  // Each answer is valid JSON of the wrong shape; the task shows its failure
  // with "重试" inside the page, and a retry with a sound answer recovers.
  it.each([
    ["the SKU list is null", /一物一码导入/, "/products/skus", null, "① 这批码属于哪个商品"],
    ["a SKU code is an object", /按产品看码/, "/products/skus", [{ id: "s1", skuCode: { v: 1 } }], "搜索商品"],
    [
      "a SKU name is a number",
      /一物一码导入/,
      "/products/skus",
      [{ id: "s1", skuCode: "X", skuName: 7 }],
      "① 这批码属于哪个商品",
    ],
  ])("%s", async (_case, task, path, body, ready) => {
    const user = userEvent.setup();
    const wrong = answerWith("GET", path, body);
    renderPage(<BindingPage />, "/binding");
    await openTask(user, task);
    expect(await screen.findByText(/平台答复格式不符/)).toBeTruthy();
    expect(screen.getByRole("heading", { name: "绑定工作台" })).toBeTruthy();
    wrong.restore();
    await user.click(screen.getByRole("button", { name: "重试" }));
    expect(await screen.findByText(ready)).toBeTruthy();
    expect(screen.queryByText(/平台答复格式不符/)).toBeNull();
  });

  it("shows a wrong-shaped item list in the table's place, with a retry", async () => {
    const user = userEvent.setup();
    const wrong = answerWith("GET", "/quorin/serialization/items", {});
    renderPage(<BindingPage />, "/binding");
    await openTask(user, /按产品看码/);
    await user.click(await screen.findByRole("combobox", { name: "搜索商品" }));
    await user.click(await screen.findByRole("option", { name: /WATER-550/ }));
    expect(await screen.findByText(/平台答复格式不符.*应为列表/)).toBeTruthy();
    // The tile does not count a failed list as none.
    expect(screen.getByText("一物一码件数").parentElement?.parentElement).toHaveTextContent("一物一码件数—");
    wrong.restore();
    await user.click(screen.getByRole("button", { name: "重试" }));
    const skus = await sim.api<{ id: string; skuCode: string }[]>("GET", "/products/skus");
    const water = skus.find((s) => s.skuCode === "WATER-550")!;
    const items = await sim.api<unknown[]>("GET", `/quorin/serialization/items?skuId=${water.id}`);
    const table = await screen.findByRole("grid", { name: "该商品的一物一码件" });
    await waitFor(() => expect(within(table).getAllByRole("row")).toHaveLength(items.length + 1));
    expect(screen.queryByText(/平台答复格式不符/)).toBeNull();
  });
  it("shows a wrong-shaped batch list in the batch task and the overview; one retry recovers both", async () => {
    const user = userEvent.setup();
    const wrong = answerWith("GET", BATCHES, {});
    renderPage(<BindingPage />, "/binding");
    await waitFor(() => expect(screen.getAllByText(/平台答复格式不符.*应为列表/)).toHaveLength(2));
    wrong.restore();
    const retries = screen.getAllByRole("button", { name: "重试" });
    expect(retries).toHaveLength(2);
    await user.click(retries[0]!);
    expect(await screen.findByRole("button", { name: /选要绑定的批次/ })).toBeTruthy();
    expect(await screen.findByRole("list", { name: "激活概览" })).toBeTruthy();
    expect(screen.queryByText(/平台答复格式不符/)).toBeNull();
  });
});

describe("binding workbench queries", () => {
  it("reads the batch list once for the batch task and the overview, and once more after a batch bind", async () => {
    const { label } = await issue(3);
    const user = userEvent.setup();
    renderPage(<BindingPage />, "/binding");
    const overview = await screen.findByRole("list", { name: "激活概览" });
    await pick(user, /选要绑定的批次/, new RegExp(label));
    expect(sim.count("GET", BATCHES)).toBe(1);
    expect(overview).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "自定义链接" }));
    await user.click(screen.getByRole("button", { name: "确认整批绑定 3 个码" }));
    expect(await screen.findByText("已整批绑定:本批 3 个空白码已就绪。")).toBeTruthy();
    // The one refetch serves both: the batch has no blank codes left.
    expect(await screen.findByRole("button", { name: "该批无空白码可绑" })).toBeTruthy();
    expect(sim.count("GET", BATCHES)).toBe(2);
  });

  it("shows the newest load of the single task, whatever order the answers come in", async () => {
    const { tokens } = await issue(2);
    const [first, second] = tokens as [string, string];
    const user = userEvent.setup();
    const { client } = renderPage(<BindingPage />, "/binding");
    await openTask(user, /单码改绑/);
    const field = screen.getByLabelText("输入码号");

    const held = sim.hold("GET", `/api/v1/quorin/codes/${first}`);
    await user.type(field, `${first}{Enter}`);
    await held.reached;
    await user.clear(field);
    // Typed in lower case: the field then shows the platform's form of the code.
    await user.type(field, `${second.toLowerCase()}{Enter}`);
    const current = await screen.findByRole("region", { name: "当前码" });
    expect(within(current).getByText(second)).toBeTruthy();
    held.release();
    // Settled (answered or dropped): a late answer would have landed by now.
    await waitFor(() => expect(client.getQueryState(["codes", "detail", first])?.fetchStatus).toBe("idle"));
    await waitFor(() => expect(field).toHaveValue(second));
    expect(within(current).queryByText(first)).toBeNull();

    // A bind answers with the updated record, shown at once.
    await user.click(within(current).getByRole("combobox", { name: "选择商品(SKU)" }));
    await user.click(await screen.findByRole("option", { name: /WATER-550/ }));
    await user.click(within(current).getByRole("button", { name: "绑定" }));
    expect(await screen.findByText(/^绑定成功,码已就绪 → .*。码不用重印,改动即时生效。$/)).toBeTruthy();
    expect(within(current).getByRole("listitem", { current: "step" })).toHaveTextContent("已就绪");
    expect(within(current).getByRole("button", { name: "改绑" })).toBeTruthy();
  });
});
