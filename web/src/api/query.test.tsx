// The query defaults the console relies on: a failure is shown, never retried
// behind the user's back; focus and reconnect refetch nothing; a new visit
// reads again.
import { focusManager, onlineManager, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { createQueryClient, familyKeys, prefetchVisit } from "./query";

function Reader({ fn }: { fn: () => Promise<string> }) {
  const q = useQuery({ queryKey: ["probe"], queryFn: fn });
  return <span>{q.isError ? `failed ${String(q.error)}` : q.isPending ? "loading" : q.data}</span>;
}

describe("query defaults", () => {
  it("does not retry a failure", async () => {
    let calls = 0;
    const client = createQueryClient();
    render(
      <QueryClientProvider client={client}>
        <Reader fn={() => (calls++, Promise.reject(new Error("boom")))} />
      </QueryClientProvider>,
    );
    // With retries the failure would only show after them; it shows after one call.
    expect(await screen.findByText("failed Error: boom")).toBeInTheDocument();
    expect(calls).toBe(1);
    expect(client.getQueryCache().find({ queryKey: ["probe"] })?.state.fetchFailureCount).toBe(1);
  });

  it("refetches nothing on focus or reconnect, and reads again on a new visit", async () => {
    let calls = 0;
    const client = createQueryClient();
    const fn = () => Promise.resolve(`answer ${++calls}`);
    const view = render(
      <QueryClientProvider client={client}>
        <Reader fn={fn} />
      </QueryClientProvider>,
    );
    expect(await screen.findByText("answer 1")).toBeInTheDocument();
    act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
      onlineManager.setOnline(false);
      onlineManager.setOnline(true);
    });
    // The query layer starts refetches on its scheduler's next turn: give it that turn.
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
    expect(client.isFetching()).toBe(0);
    expect(calls).toBe(1);

    // Leaving the page and coming back: the cached answer shows while a fresh one loads.
    view.unmount();
    render(
      <QueryClientProvider client={client}>
        <Reader fn={fn} />
      </QueryClientProvider>,
    );
    expect(screen.getByText("answer 1")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByText("answer 2")).toBeInTheDocument());
    focusManager.setFocused(undefined);
  });

  it("gives every key of a family the family's name first", () => {
    const keys = familyKeys("codes");
    expect(keys.all).toEqual(["codes"]);
    expect(keys.of("list", { status: "active" })).toEqual(["codes", "list", { status: "active" }]);
  });

  describe("a visit's reads started before its page renders", () => {
    /** A read that answers "answer N" (or fails, while `failing`) and counts its calls. */
    function probe() {
      const state = { calls: 0, failing: false };
      const read = {
        queryKey: ["probe"],
        queryFn: () => {
          state.calls++;
          return state.failing ? Promise.reject(new Error("boom")) : Promise.resolve(`answer ${state.calls}`);
        },
      };
      return { state, read };
    }
    const mount = (client: ReturnType<typeof createQueryClient>, fn: () => Promise<string>) =>
      render(
        <QueryClientProvider client={client}>
          <Reader fn={fn} />
        </QueryClientProvider>,
      );

    it("lets the page take the prefetched answer without asking again", async () => {
      const client = createQueryClient();
      const { state, read } = probe();
      prefetchVisit(client, [read]);
      await waitFor(() => expect(client.isFetching()).toBe(0));
      mount(client, read.queryFn);
      expect(screen.getByText("answer 1")).toBeInTheDocument();
      await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
      expect(state.calls).toBe(1);
    });

    it("asks again on the next visit, and after an invalidation", async () => {
      const client = createQueryClient();
      const { state, read } = probe();
      prefetchVisit(client, [read]);
      await waitFor(() => expect(client.isFetching()).toBe(0));
      // The next visit reads fresh although the cache holds a fresh-looking answer.
      prefetchVisit(client, [read]);
      await waitFor(() => expect(state.calls).toBe(2));
      const view = mount(client, read.queryFn);
      expect(await screen.findByText("answer 2")).toBeInTheDocument();
      await act(() => client.invalidateQueries({ queryKey: ["probe"] }));
      expect(await screen.findByText("answer 3")).toBeInTheDocument();
      view.unmount();
      // The invalidated answer's successor is not a visit's answer: a new mount reads again.
      mount(client, read.queryFn);
      await waitFor(() => expect(screen.getByText("answer 4")).toBeInTheDocument());
    });

    it("leaves a failed read to the page, which asks once when it mounts", async () => {
      const client = createQueryClient();
      const { state, read } = probe();
      state.failing = true;
      prefetchVisit(client, [read]);
      await waitFor(() => expect(client.isFetching()).toBe(0));
      state.failing = false;
      mount(client, read.queryFn);
      expect(await screen.findByText("answer 2")).toBeInTheDocument();
      expect(state.calls).toBe(2);
    });
  });
});
