// The audit page against the in-process simulator: a change made elsewhere
// shows up with its secret hidden, filters narrow the list, the detail shows
// the after-only note, and the export names its file from the reply.
import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { signedInSim, type PageSim } from "../../../test/renderPage";
import { renderConsole } from "../testing";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});

describe("audit log page", () => {
  it("shows a change made through the console's families, filtered, with the secret hidden", async () => {
    const user = userEvent.setup();
    await sim.api("POST", "/sso", {
      provider: "oidc",
      name: "Okta",
      isEnabled: false,
      enforceLogin: false,
      config: { issuer: "https://i.example", clientId: "c", clientSecret: "never-shown-1" },
    });
    await renderConsole("audit-log");
    await screen.findByText(/共 \d+ 条/);
    await user.type(screen.getByLabelText("资源类型"), "sso");
    const cell = await screen.findByText("sso.create");
    // The seeded role changes are filtered out.
    expect(screen.queryByText("role.update")).toBeNull();
    await user.click(cell);
    const drawer = await screen.findByRole("dialog");
    expect(within(drawer).getByText("本条仅记录结果(after),未留存变更前快照。")).toBeInTheDocument();
    expect(drawer.textContent).toContain("[已隐藏]");
    expect(drawer.textContent).not.toContain("never-shown-1");
  });

  it("exports CSV under the reply's file name", async () => {
    const user = userEvent.setup();
    const saved: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      saved.push(this.download);
    });
    URL.createObjectURL = vi.fn(() => "blob:x");
    URL.revokeObjectURL = vi.fn();
    await renderConsole("audit-log");
    await screen.findByText(/共 \d+ 条/);
    await user.click(screen.getByRole("button", { name: "导出" }));
    await user.click(await screen.findByText("导出为 CSV"));
    expect(await screen.findByText("已开始下载 CSV 文件。")).toBeInTheDocument();
    expect(saved[0]).toMatch(/^quorin-audit-logs-\d{4}-\d{2}-\d{2}\.csv$/);
  });
});
