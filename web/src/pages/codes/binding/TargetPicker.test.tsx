import { cleanup, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim } from "../testing";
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
