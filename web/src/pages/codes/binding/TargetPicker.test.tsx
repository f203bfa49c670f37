import { cleanup, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderPage, signedInSim } from "../testing";
import { listProducts } from "../../../api/products";
import { TargetPicker } from "./TargetPicker";
import { EMPTY_TARGET, type TargetForm } from "./target";

let last: TargetForm = EMPTY_TARGET;

function Harness() {
  const [value, setValue] = useState<TargetForm>(EMPTY_TARGET);
  return (
    <TargetPicker
      value={value}
      onChange={(t) => {
        last = t;
        setValue(t);
      }}
    />
  );
}

/** The next default-SKU creation fails with the platform's 503. */
function failNextSku() {
  const inner = globalThis.fetch;
  let armed = true;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (armed && req.method === "POST" && /\/variants\/default\/skus$/.test(new URL(req.url).pathname)) {
      armed = false;
      return Response.json({ message: "SKU 服务暂不可用" }, { status: 503 });
    }
    return inner(req);
  });
}

beforeEach(async () => {
  await signedInSim();
  last = EMPTY_TARGET;
});
afterEach(cleanup);

describe("target picker", () => {
  it("creates a product on the spot and selects its SKU; a refused creation shows why", async () => {
    const user = userEvent.setup();
    renderPage(<Harness />);
    const name = await screen.findByLabelText("现场新建商品");

    await user.click(name);
    await user.paste("长".repeat(201));
    await user.click(screen.getByRole("button", { name: "建" }));
    expect(await screen.findByText(/超过 200 个字符/)).toBeTruthy();
    expect(last).toEqual(EMPTY_TARGET);

    await user.clear(name);
    await user.type(name, "现场新品");
    await user.click(screen.getByRole("button", { name: "建" }));
    await waitFor(() => expect(last.ref).toMatch(/^sku_/));
    expect(last).toMatchObject({ resolutionType: "sku", label: "现场新品" });
    expect(name).toHaveValue("");
    expect(screen.queryByText(/超过 200 个字符/)).toBeNull();
  });

  it("a product whose SKU was refused is offered for a retry or for removal", async () => {
    const user = userEvent.setup();
    renderPage(<Harness />);
    const name = await screen.findByLabelText("现场新建商品");
    const products = async () => (await listProducts()).map((p) => p.title);

    failNextSku();
    await user.type(name, "孤儿甲");
    await user.click(screen.getByRole("button", { name: "建" }));
    expect(await screen.findByText("商品「孤儿甲」已建,但它的默认 SKU 没建成")).toBeInTheDocument();
    expect(screen.getByText(/SKU 服务暂不可用/)).toBeInTheDocument();
    expect(last).toEqual(EMPTY_TARGET);
    await user.click(screen.getByRole("button", { name: "重试建 SKU" }));
    await waitFor(() => expect(last).toMatchObject({ resolutionType: "sku", label: "孤儿甲" }));
    expect(screen.queryByText("商品「孤儿甲」已建,但它的默认 SKU 没建成")).toBeNull();

    failNextSku();
    await user.type(name, "孤儿乙");
    await user.click(screen.getByRole("button", { name: "建" }));
    await user.click(await screen.findByRole("button", { name: "删除该商品" }));
    await waitFor(() => expect(screen.queryByText("商品「孤儿乙」已建,但它的默认 SKU 没建成")).toBeNull());
    expect(await products()).not.toContain("孤儿乙");
    expect(await products()).toContain("孤儿甲");
  });

  it("shows a loaded serial-item code's kind as chosen", async () => {
    renderPage(
      <TargetPicker value={{ resolutionType: "item", ref: "itm_1", url: "", label: "" }} onChange={() => {}} />,
    );
    expect(await screen.findByRole("button", { name: "单品" })).toHaveAttribute("aria-pressed", "true");
    for (const other of ["商品", "自定义链接"]) {
      expect(screen.getByRole("button", { name: other })).toHaveAttribute("aria-pressed", "false");
    }
  });

  it("keeps the chosen domain as the link's host whatever the path says", async () => {
    const user = userEvent.setup();
    renderPage(<Harness />);
    await user.click(await screen.findByRole("button", { name: "自定义链接" }));
    expect(last).toEqual({ resolutionType: "url", ref: "", url: "https://qr.quorin.example", label: "" });
    await user.type(screen.getByLabelText("路径(可选)"), "@evil.example");
    expect(last.url).toBe("https://qr.quorin.example/@evil.example");
    expect(new URL(last.url).host).toBe("qr.quorin.example");
  });

  it("names the SKU made on the spot in the select once the shared list has it", async () => {
    const user = userEvent.setup();
    renderPage(<Harness />);
    await user.type(await screen.findByLabelText("现场新建商品"), "现场新品二");
    await user.click(screen.getByRole("button", { name: "建" }));
    const select = screen.getByRole("combobox", { name: "选择商品(SKU)" }) as HTMLInputElement;
    await waitFor(() => expect(select.value).toMatch(/^现场新品二\(现场新品二-[a-z0-9]{5}\)$/));
  });
});
