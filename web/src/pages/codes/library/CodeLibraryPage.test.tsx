import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type CodeSim } from "../testing";
import CodeLibraryPage from "./CodeLibraryPage";

let sim: CodeSim;

beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

const rowsOf = () =>
  within(screen.getByRole("grid", { name: "全部码" }))
    .queryAllByRole("row")
    .slice(1);

describe("code library", () => {
  it("keeps the newest filter's answer when an older one arrives later", async () => {
    const seed = await (await sim.fetch("/__sim/codes/seed")).json();
    // The first load (no filters) is held back until the filtered answer is on screen.
    const first = sim.hold("GET", "/api/v1/quorin/codes");
    const user = userEvent.setup();
    renderPage(<CodeLibraryPage />, "/code-library");
    await first.reached;

    await user.type(screen.getByLabelText("批次 ID(可选)"), seed.skuBatchId);
    await waitFor(() => expect(screen.getByRole("button", { name: "清除过滤" })).toBeTruthy());
    await waitFor(() => expect(rowsOf()).toHaveLength(20));
    const tokens = rowsOf().map((r) => r.textContent);

    first.release();
    await new Promise((r) => setTimeout(r, 200));
    expect(rowsOf().map((r) => r.textContent)).toEqual(tokens);
    for (const row of rowsOf()) expect(row.textContent).toContain(seed.skuBatchId);
  });

  it("offers one more page after a full page and reloads page 1 when a filter is cleared", async () => {
    const seed = await (await sim.fetch("/__sim/codes/seed")).json();
    const user = userEvent.setup();
    renderPage(<CodeLibraryPage />, "/code-library");
    const batchField = screen.getByLabelText("批次 ID(可选)");
    await user.type(batchField, seed.skuBatchId);
    await waitFor(() => expect(rowsOf()).toHaveLength(20));
    const pager = screen.getByLabelText("分页");
    await user.click(within(pager).getByRole("button", { name: "下一页" }));
    await waitFor(() => expect(sim.requests.filter((r) => r === "GET /api/v1/quorin/codes").length).toBeGreaterThan(2));
    await user.click(screen.getByRole("button", { name: "清除过滤" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "清除过滤" })).toBeNull());
    await waitFor(() => expect(rowsOf()).toHaveLength(20));
    expect((batchField as HTMLInputElement).value).toBe("");
  });
});

describe("code targets", () => {
  it("names a SKU target by its product, the SKU id in the tooltip", async () => {
    const [sku] = await sim.api<{ id: string; skuName: string; productName: string }[]>("GET", "/products/skus");
    const [code] = await sim.api<{ token: string; batchId: string }[]>("GET", "/quorin/codes?status=printed&limit=1");
    await sim.api("POST", `/quorin/codes/${code!.token}/bind`, { resolutionType: "sku", ref: sku!.id });
    const user = userEvent.setup();
    renderPage(<CodeLibraryPage />, "/code-library");
    await user.type(screen.getByLabelText("批次 ID(可选)"), code!.batchId);
    const name = sku!.skuName || sku!.productName;
    const cell = await within(screen.getByRole("grid", { name: "全部码" })).findByText(name);
    expect(cell.getAttribute("title")).toBe(sku!.id);
  });
});
