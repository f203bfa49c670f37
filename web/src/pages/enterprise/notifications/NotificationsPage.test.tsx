// The notification preferences page against the in-process simulator: the
// grid's switches and the quiet hours go out in one save, a refused save keeps
// the pending changes, and a time that does not read is not sent.
import { configure, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signedInSim, type PageSim } from "../../../test/renderPage";
import { stubPlatform } from "@/test/recordWrites";
import { renderConsole } from "../testing";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(() => vi.unstubAllGlobals());
// A write, its invalidation and the refetch can outlast 1 s on a busy two-core machine.
configure({ asyncUtilTimeout: 4000 });

const imSwitch = () => screen.findByRole("switch", { name: "店铺授权失效 · IM" });

describe("notification preferences page", () => {
  it("saves switched events and quiet hours together, from the keyboard", async () => {
    const user = userEvent.setup();
    const writes = stubPlatform();
    await renderConsole("notifications");
    const im = await imSwitch();
    expect(im).not.toBeChecked();
    expect(screen.getByRole("switch", { name: "店铺授权失效 · 站内" })).toBeChecked();
    expect(screen.getByRole("button", { name: "保存" })).toBeDisabled();

    im.focus();
    await user.keyboard(" ");
    expect(im).toBeChecked();
    expect(screen.getByRole("button", { name: "保存 · 1" })).toBeEnabled();
    fireEvent.change(screen.getByLabelText("开始"), { target: { value: "23:30" } });
    fireEvent.change(screen.getByLabelText("结束"), { target: { value: "07:00" } });
    expect(screen.getByText("23:30–07:00")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "保存 · 2" }));

    expect(await screen.findByText("通知偏好已保存")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "保存" })).toBeDisabled();
    expect(await imSwitch()).toBeChecked();
    expect(writes.map((w) => [w.method, w.path.replace(/^.*\/notifications/, ""), w.body])).toEqual([
      ["PUT", "/preferences", { preferences: [{ eventType: "health.shop_unbound", channel: "im", isEnabled: true }] }],
      ["PUT", "/quiet-hours", { scope: "user", startMinute: 1410, endMinute: 420, digestEnabled: false }],
    ]);
    expect(await sim.api("GET", "/notifications/quiet-hours")).toEqual({
      startMinute: 1410,
      endMinute: 420,
      digestEnabled: false,
    });
  });

  it("keeps the pending changes after a refused save, and refuses half a quiet range", async () => {
    const user = userEvent.setup();
    const writes = stubPlatform([
      { method: "PUT", path: /\/notifications\/preferences$/, status: 503, message: "通知服务暂不可用", times: 1 },
    ]);
    await renderConsole("notifications");
    await user.click(await imSwitch());
    await user.click(screen.getByRole("button", { name: "保存 · 1" }));
    expect(await screen.findByText("通知服务暂不可用")).toBeInTheDocument();
    expect(await imSwitch()).toBeChecked();
    expect(screen.getByRole("button", { name: "保存 · 1" })).toBeEnabled();

    fireEvent.change(screen.getByLabelText("开始"), { target: { value: "22:00" } });
    await user.click(screen.getByRole("button", { name: "保存 · 2" }));
    const section = screen.getByRole("region", { name: "免打扰时段" });
    expect(await within(section).findByRole("alert")).toHaveTextContent("开始与结束时间须同时填写。");
    expect(writes).toHaveLength(1);

    fireEvent.change(screen.getByLabelText("结束"), { target: { value: "06:00" } });
    await user.click(screen.getByRole("button", { name: "保存 · 2" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "保存" })).toBeDisabled());
    expect(writes).toHaveLength(3);
  });
});
