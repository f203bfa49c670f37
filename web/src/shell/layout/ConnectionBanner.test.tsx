// The console-wide connection notice: shown when a request cannot be
// delivered, gone by itself once the platform answers again, and never in the
// way of what the page holds.
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { afterEach, describe, expect, it } from "vitest";
import { endpointPolicy } from "../../api/endpoint";
import { send, UNREACHABLE_TEXT } from "../../api/core";
import { noteAnswered, platformUnreachable, probePlatform } from "../../api/reach";
import { startLoopback } from "../../test/loopback";
import { ConnectionBanner } from "./ConnectionBanner";

afterEach(() => noteAnswered());

const attempt = (run: () => Promise<unknown>) => run().catch(() => undefined);

describe("whether the platform can be reached", () => {
  it("counts any answer as reached and only an undelivered request as unreachable", async () => {
    const server = await startLoopback(() => ({ status: 500, body: "" }));
    const gone = await startLoopback(() => ({ status: 200 }));
    await gone.close();
    try {
      await attempt(() => send("/x", { base: gone.origin, policy: endpointPolicy }));
      expect(platformUnreachable()).toBe(true);
      // A refusal of the platform is still an answer.
      await attempt(() => send("/x", { base: server.origin, policy: endpointPolicy }));
      expect(platformUnreachable()).toBe(false);
      // An abort is the caller's choice, not the network's.
      const aborted = new AbortController();
      aborted.abort();
      await attempt(() => send("/x", { base: gone.origin, signal: aborted.signal, policy: endpointPolicy }));
      expect(platformUnreachable()).toBe(false);
      expect(await probePlatform(gone.origin)).toBe(false);
      expect(await probePlatform(server.origin)).toBe(true);
    } finally {
      await server.close();
    }
  });
});

describe("the connection banner", () => {
  it("appears on a failed delivery, keeps the page's input and clears when the platform is back", async () => {
    // A port that refuses connections until the platform "comes back" on it.
    const held = await startLoopback(() => ({ status: 200 }));
    const port = Number(new URL(held.origin).port);
    await held.close();
    const base = `http://127.0.0.1:${port}`;
    const back = createServer((_req, res) => res.end("ok"));

    render(
      <>
        <ConnectionBanner probeEveryMs={25} probe={() => probePlatform(base)} />
        <input aria-label="批次名" />
      </>,
    );
    const user = userEvent.setup();
    await user.type(screen.getByLabelText("批次名"), "春季批");
    expect(screen.queryByText(new RegExp(UNREACHABLE_TEXT))).toBeNull();

    await attempt(() => send("/quorin/codes/batches", { base, policy: endpointPolicy }));
    const status = screen.getByRole("status");
    await waitFor(() => expect(status).toHaveTextContent(UNREACHABLE_TEXT));
    expect(screen.getByRole("button", { name: "重新连接" })).toBeVisible();
    expect(screen.getByLabelText("批次名")).toHaveValue("春季批");

    await new Promise<void>((resolve) => back.listen(port, "127.0.0.1", resolve));
    try {
      await waitFor(() => expect(status).not.toHaveTextContent(UNREACHABLE_TEXT));
      expect(screen.queryByRole("button", { name: "重新连接" })).toBeNull();
      expect(screen.getByLabelText("批次名")).toHaveValue("春季批");
      expect((back.address() as AddressInfo).port).toBe(port);
    } finally {
      await new Promise<void>((resolve) => back.close(() => resolve()));
    }
  });
});
