import "./testing/domPolyfills";
import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DataTable, type TableColumnDef } from "./DataTable";

interface Row {
  id: string;
  name: string;
  qty: number;
}

const columns: TableColumnDef<Row>[] = [
  { key: "name", label: "名称" },
  { key: "qty", label: "数量", align: "end", render: (r) => `${r.qty} 件` },
];
const rows = (n: number): Row[] => Array.from({ length: n }, (_, i) => ({ id: `r${i}`, name: `行${i}`, qty: i }));

afterEach(cleanup);

describe("DataTable", () => {
  it("renders cells from keys and render functions", () => {
    render(<DataTable ariaLabel="清单" columns={columns} items={rows(2)} rowKey={(r) => r.id} />);
    const table = screen.getByRole("grid", { name: "清单" });
    expect(within(table).getByText("行1")).toBeTruthy();
    expect(within(table).getByText("1 件")).toBeTruthy();
    expect(screen.queryByRole("navigation")).toBeNull();
  });

  it("shows pagination only above one page", () => {
    const { rerender } = render(
      <DataTable ariaLabel="清单" columns={columns} items={rows(25)} rowKey={(r) => r.id} totalPages={1} />,
    );
    expect(screen.queryByRole("button", { name: "下一页" })).toBeNull();
    expect(screen.queryByLabelText("分页")).toBeNull();
    const onPage = vi.fn();
    rerender(
      <DataTable
        ariaLabel="清单"
        columns={columns}
        items={rows(25)}
        rowKey={(r) => r.id}
        totalPages={3}
        page={2}
        onPageChange={onPage}
      />,
    );
    expect(screen.getByLabelText("分页")).toBeTruthy();
  });

  it("shows four skeleton rows while loading and the empty state when done", () => {
    const { rerender } = render(
      <DataTable ariaLabel="清单" columns={columns} items={[]} rowKey={(r) => r.id} isLoading />,
    );
    // header row + four skeleton rows
    expect(screen.getAllByRole("row")).toHaveLength(5);
    rerender(
      <DataTable
        ariaLabel="清单"
        columns={columns}
        items={[]}
        rowKey={(r) => r.id}
        emptyTitle="还没有码"
        emptyHint="先去发码"
      />,
    );
    expect(screen.getByText("还没有码")).toBeTruthy();
    expect(screen.getByText("先去发码")).toBeTruthy();
  });

  it("replaces the table by the error state with retry, keeping the filters above it", async () => {
    const onRetry = vi.fn();
    render(
      <DataTable
        ariaLabel="清单"
        columns={columns}
        items={rows(3)}
        rowKey={(r) => r.id}
        error="quorin API 500"
        onRetry={onRetry}
        topContent={<input aria-label="批次 ID" defaultValue="B-1" />}
      />,
    );
    expect(screen.queryByRole("grid")).toBeNull();
    // The filters stay usable, with what was typed, while the load has failed.
    expect(screen.getByLabelText("批次 ID")).toHaveValue("B-1");
    expect(screen.getByText("加载失败")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "重试" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });

  it("opens a row by click and by Enter, with the row itself", async () => {
    const user = userEvent.setup();
    const onOpen = vi.fn();
    render(<DataTable ariaLabel="清单" columns={columns} items={rows(3)} rowKey={(r) => r.id} onRowOpen={onOpen} />);
    await user.click(screen.getByText("行2"));
    expect(onOpen).toHaveBeenLastCalledWith({ id: "r2", name: "行2", qty: 2 });
    await user.keyboard("{ArrowUp}{Enter}");
    expect(onOpen).toHaveBeenLastCalledWith({ id: "r1", name: "行1", qty: 1 });
    expect(onOpen).toHaveBeenCalledTimes(2);
  });

  it("runs a chosen row action with its row and honours disabled actions", async () => {
    const user = userEvent.setup();
    const onVoid = vi.fn();
    const onEdit = vi.fn();
    const onOpen = vi.fn();
    render(
      <DataTable
        ariaLabel="清单"
        columns={columns}
        items={rows(2)}
        rowKey={(r) => r.id}
        onRowOpen={onOpen}
        rowActions={[
          { key: "edit", label: "编辑", onAction: onEdit, isDisabled: (r) => r.id === "r1" },
          { key: "void", label: "作废", tone: "danger", onAction: onVoid },
        ]}
      />,
    );
    const buttons = screen.getAllByRole("button", { name: "行操作" });
    expect(buttons).toHaveLength(2);
    await user.click(buttons[1]!);
    const menu = await screen.findByRole("menu", { name: "行操作菜单" });
    const edit = within(menu).getByRole("menuitem", { name: "编辑" });
    expect(edit.getAttribute("aria-disabled")).toBe("true");
    await user.click(within(menu).getByRole("menuitem", { name: "作废" }));
    expect(onVoid).toHaveBeenCalledWith({ id: "r1", name: "行1", qty: 1 });
    expect(onEdit).not.toHaveBeenCalled();
    expect(onOpen).not.toHaveBeenCalled();
    await act(async () => {});
  });
});
