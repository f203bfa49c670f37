import "../../kit/testing/domPolyfills";
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { answerWith, type FixedAnswer } from "../../test/answerWith";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import SerializationPage from "./SerializationPage";

let sim: PageSim;

beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

type User = ReturnType<typeof userEvent.setup>;

async function freshCode(): Promise<string> {
  const { tokens } = await sim.api<{ tokens: string[] }>("POST", "/quorin/codes/batch", {
    segmentPrefix: "C3",
    count: 1,
    idempotencyKey: crypto.randomUUID(),
  });
  return tokens[0]!;
}

async function lookUp(user: User, code: string) {
  await user.click(screen.getByRole("button", { name: /层级查询/ }));
  const field = screen.getByLabelText("扫/输任一码");
  await user.clear(field);
  await user.type(field, `${code}{Enter}`);
}

const PRODUCTS = /\/api\/v1\/products$/;
const DETAIL = /\/api\/v1\/products\/prd_[^/]+$/;

async function check(answer: FixedAnswer) {
  const user = userEvent.setup();
  const wrong = await screen.findByText(/平台答复格式不符/);
  expect(screen.getByRole("heading", { name: "序列化与包装码" })).toBeTruthy();
  answer.restore();
  await user.click(screen.getByRole("button", { name: "重试" }));
  await waitFor(() => expect(wrong).not.toBeInTheDocument());
}

describe("serialization page on wrong-shaped answers", () => {
  // Each answer is valid JSON of the wrong shape: the block that reads it shows
  // its failure with "重试" inside the page, and a retry with a sound answer recovers.
  it.each([
    ["the product list is null", PRODUCTS, null, "registry"],
    ["the product list's data is an object", PRODUCTS, { data: {} }, "registry"],
    [
      "a product title is an object",
      PRODUCTS,
      { data: [{ id: "p", title: { zh: "茶" }, productCode: "P1" }] },
      "registry",
    ],
    [
      "a product's SKUs are not a list",
      DETAIL,
      { id: "p", title: "茶", productCode: "P1", status: "active", skus: {} },
      "detail",
    ],
    ["the children of a code are an object", "/children", {}, "tree"],
    ["the ancestors of a code are null", "/ancestors", null, "tree"],
  ] as const)("%s", async (_case, path, body, where) => {
    const user = userEvent.setup();
    const code = where === "tree" ? await freshCode() : "";
    renderPage(<SerializationPage />, "/serialization");
    if (where === "detail") {
      const open = await screen.findAllByRole("button", { name: "看件" });
      const answer = answerWith("GET", path, body);
      await user.click(open[0]!);
      await check(answer);
    } else if (where === "tree") {
      const answer = answerWith("GET", path, body);
      await lookUp(user, code);
      await check(answer);
    } else {
      await check(answerWith("GET", path, body));
    }
    if (where === "registry") expect(await screen.findByRole("grid", { name: "公司商品" })).toBeTruthy();
    if (where === "detail") expect(await screen.findByText("可售 SKU:")).toBeTruthy();
    if (where === "tree") expect(await screen.findByText("不在任何箱内(顶层或散件)。")).toBeTruthy();
  });
});

describe("serialization page queries", () => {
  it("shows the hierarchy of the newest look-up, whatever order the answers come in", async () => {
    const [first, second] = [await freshCode(), await freshCode()];
    const box = await sim.api<{ token: string }>("POST", "/quorin/packages/container", { level: "box" });
    await sim.api("POST", "/quorin/packages/link-batch", {
      parentToken: box.token,
      childTokens: [second],
      level: "box",
    });
    const user = userEvent.setup();
    const { client } = renderPage(<SerializationPage />, "/serialization");
    const held = sim.hold("GET", `/api/v1/quorin/packages/${first}/ancestors`);
    await lookUp(user, first);
    await held.reached;
    await lookUp(user, second);
    const chain = await screen.findByLabelText("所在容器");
    expect(chain).toHaveTextContent(`${second.slice(0, 10)}…（本码)`);
    held.release();
    // Settled (answered or dropped): a late answer would have landed by now.
    await waitFor(() => expect(client.getQueryState(["packages", "hierarchy", first])?.fetchStatus).toBe("idle"));
    expect(screen.getByLabelText("所在容器")).toHaveTextContent(`${second.slice(0, 10)}…（本码)`);
  });

  it("renames the opened product's card along with its row", async () => {
    const title = `测试 ${crypto.randomUUID().slice(0, 6)}`;
    const product = await sim.api<{ id: string }>("POST", "/products", { title });
    await sim.api("POST", `/products/${product.id}/variants/default/skus`, { skuCode: `T-${product.id}` });
    const user = userEvent.setup();
    renderPage(<SerializationPage />, "/serialization");
    const row = await waitFor(() => screen.getByRole("row", { name: new RegExp(title) }));
    await user.click(within(row).getByRole("button", { name: "看件" }));
    expect(await screen.findByText("可售 SKU:")).toBeTruthy();
    await user.click(within(row).getByRole("button", { name: "改名" }));
    const field = within(await screen.findByRole("dialog")).getByRole("textbox");
    await user.clear(field);
    await user.type(field, `${title} 新{Enter}`);
    expect(await screen.findByText("已改名。")).toBeTruthy();
    await waitFor(() => expect(screen.getAllByText(`${title} 新`)).toHaveLength(2));
  });

  it("keeps the rename dialog open with the typed title when the platform refuses it", async () => {
    const title = `测试 ${crypto.randomUUID().slice(0, 6)}`;
    const product = await sim.api<{ id: string }>("POST", "/products", { title });
    const user = userEvent.setup();
    renderPage(<SerializationPage />, "/serialization");
    const row = await waitFor(() => screen.getByRole("row", { name: new RegExp(title) }));
    await user.click(within(row).getByRole("button", { name: "改名" }));
    const dialog = await screen.findByRole("dialog");
    const field = within(dialog).getByRole("textbox");
    // Too long for the platform: the field says so and saving waits.
    await user.clear(field);
    await user.click(field);
    await user.paste("长".repeat(201));
    expect(within(dialog).getByText("最多 200 个字符,已超出 1 个(201/200)")).toBeTruthy();
    const save = within(dialog).getByRole("button", { name: "保存" });
    expect(save.hasAttribute("disabled") || save.getAttribute("data-disabled") === "true").toBe(true);
    // Gone meanwhile: the refusal shows in the dialog, which stays open with the title.
    await sim.api("DELETE", `/products/${product.id}`);
    await user.clear(field);
    await user.type(field, `${title} 新`);
    expect(within(dialog).getByText(`${title.length + 2}/200`)).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "保存" }));
    expect(await within(dialog).findByRole("alert")).toBeTruthy();
    expect(screen.getByRole("dialog")).toBe(dialog);
    expect(field).toHaveValue(`${title} 新`);
    expect(screen.queryByText("已改名。")).toBeNull();
  });
});
