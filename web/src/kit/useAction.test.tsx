// useAction: a write invalidates exactly the keys it names (by prefix), reports
// success and failure in its alert pair, and leaves the caller's input alone on
// a failure.
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { AlertPair } from "./AlertPair";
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
