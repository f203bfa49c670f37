import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { RenderBoundary } from "./RenderBoundary";

let broken = true;
function Fragile({ value }: { value: unknown }) {
  if (broken) return <span>{(value as { text: string }).text.toUpperCase()}</span>;
  return <span>恢复了</span>;
}

describe("RenderBoundary", () => {
  it("shows a fault in place with 重试, retries, and clears on a new reset key", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const user = userEvent.setup();
    broken = true;
    const { rerender } = render(
      <div>
        <h1>布局</h1>
        <RenderBoundary resetKey="/a">
          <Fragile value={{}} />
        </RenderBoundary>
      </div>,
    );
    expect(screen.getByRole("heading", { name: "布局" })).toBeInTheDocument();
    expect(screen.getByText(/^页面出错了:/)).toBeInTheDocument();

    // Still broken: retry shows the fault again rather than blanking.
    await user.click(screen.getByRole("button", { name: /重试/ }));
    expect(screen.getByText(/^页面出错了:/)).toBeInTheDocument();

    broken = false;
    await user.click(screen.getByRole("button", { name: /重试/ }));
    expect(screen.getByText("恢复了")).toBeInTheDocument();

    broken = true;
    rerender(
      <div>
        <RenderBoundary resetKey="/a">
          <Fragile value={{}} />
        </RenderBoundary>
      </div>,
    );
    expect(screen.getByText(/^页面出错了:/)).toBeInTheDocument();
    broken = false;
    rerender(
      <div>
        <RenderBoundary resetKey="/b">
          <Fragile value={{}} />
        </RenderBoundary>
      </div>,
    );
    expect(screen.getByText("恢复了")).toBeInTheDocument();
  });

  it("inline variant is a small named retry button", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    broken = true;
    render(
      <RenderBoundary variant="inline" label="通知">
        <Fragile value={null} />
      </RenderBoundary>,
    );
    expect(screen.getByRole("button", { name: "通知出错了,重试" })).toBeInTheDocument();
  });
});
