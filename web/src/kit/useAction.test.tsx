// useAction: a write invalidates exactly the keys it names (by prefix), reports
// success and failure in its alert pair, and leaves the caller's input alone on
// a failure.
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { AlertPair } from "./AlertPair";
import { useMessageGroup } from "./messageGroup";
import { useAction } from "./useAction";

const reads = { a: 0, b: 0 };

function Page({ fail }: { fail: boolean }) {
  const a = useQuery({ queryKey: ["fam-a", "list"], queryFn: () => Promise.resolve(++reads.a) });
  const b = useQuery({ queryKey: ["fam-b", "list"], queryFn: () => Promise.resolve(++reads.b) });
  const save = useAction({
    run: async (name: string) => {
      if (fail) throw new Error(`拒绝 ${name}`);
      return name.toUpperCase();
    },
    invalidates: [["fam-a"]],
    success: (r) => `已保存 ${r}`,
  });
  return (
    <div>
      <span>{`a=${a.data ?? "-"} b=${b.data ?? "-"}`}</span>
      <button onClick={() => void save.perform("x").then((r) => (document.title = String(r)))}>保存</button>
      <AlertPair {...save.alerts.props} />
    </div>
  );
}

function renderWith(fail: boolean) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <Page fail={fail} />
    </QueryClientProvider>,
  );
}

describe("useAction", () => {
  it("invalidates the named family only and reports the success", async () => {
    reads.a = reads.b = 0;
    const user = userEvent.setup();
    renderWith(false);
    expect(await screen.findByText("a=1 b=1")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("已保存 X")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByText("a=2 b=1")).toBeInTheDocument());
    expect(document.title).toBe("X");
  });

  it("shows a failure, invalidates nothing and resolves to undefined", async () => {
    reads.a = reads.b = 0;
    const user = userEvent.setup();
    renderWith(true);
    expect(await screen.findByText("a=1 b=1")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("拒绝 x")).toBeInTheDocument();
    expect(screen.getByText("a=1 b=1")).toBeInTheDocument();
    expect(document.title).toBe("undefined");
  });
});

function TwoCards({ grouped }: { grouped: boolean }) {
  const group = useMessageGroup();
  const opts = grouped ? { group } : {};
  const grant = useAction({
    ...opts,
    run: async (ok: boolean) => {
      if (!ok) throw new Error("授权被拒");
      return 1;
    },
    success: "已授权",
  });
  const dispose = useAction({ ...opts, run: async () => 2, success: "已处置" });
  return (
    <div>
      <button onClick={() => void grant.perform(true)}>授权</button>
      <button onClick={() => void grant.perform(false)}>授权(被拒)</button>
      <button onClick={() => void dispose.attempt()}>处置</button>
      <AlertPair {...grant.alerts.props} />
      <AlertPair {...dispose.alerts.props} />
    </div>
  );
}

describe("actions of one group", () => {
  it.each([
    ["a success", "授权", "已授权"],
    ["a failure", "授权(被拒)", "授权被拒"],
  ])("a new action hides %s of another one; without the group both stay", async (_what, button, first) => {
    const user = userEvent.setup();
    for (const grouped of [true, false]) {
      const client = new QueryClient();
      const view = render(
        <QueryClientProvider client={client}>
          <TwoCards grouped={grouped} />
        </QueryClientProvider>,
      );
      await user.click(screen.getByRole("button", { name: button }));
      expect(await screen.findByText(first)).toBeTruthy();
      await user.click(screen.getByRole("button", { name: "处置" }));
      expect(await screen.findByText("已处置")).toBeTruthy();
      expect(screen.queryByText(first) === null).toBe(grouped);
      // And back: the first action again hides the second's message.
      if (grouped) {
        await user.click(screen.getByRole("button", { name: button }));
        await waitFor(() => expect(screen.queryByText("已处置")).toBeNull());
        expect(await screen.findByText(first)).toBeTruthy();
      }
      view.unmount();
    }
  });
});
