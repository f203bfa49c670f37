import "./testing/domPolyfills";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { useConfirm, type ConfirmRequest, type ConfirmResult } from "./useConfirm";

function Harness({ request, onResult }: { request: ConfirmRequest; onResult: (r: ConfirmResult) => void }) {
  const { confirm, dialog } = useConfirm();
  return (
    <>
      <button type="button" onClick={() => void confirm(request).then(onResult)}>
        打开
      </button>
      {dialog}
    </>
  );
}

afterEach(cleanup);

async function open(request: ConfirmRequest) {
  const results: ConfirmResult[] = [];
  const user = userEvent.setup();
  render(<Harness request={request} onResult={(r) => results.push(r)} />);
  await user.click(screen.getByRole("button", { name: "打开" }));
  await screen.findByRole("dialog");
  return { user, results };
}

describe("useConfirm", () => {
  it("resolves false on cancel", async () => {
    const { user, results } = await open({ title: "删除？" });
    await user.click(screen.getByRole("button", { name: "取消" }));
    await waitFor(() => expect(results).toEqual([false]));
  });

  it("confirms without a reason when none is asked", async () => {
    const { user, results } = await open({ title: "删除？", confirmText: "删除", tone: "danger" });
    await user.click(screen.getByRole("button", { name: "删除" }));
    await waitFor(() => expect(results).toEqual([{ reason: undefined }]));
  });

  it("keeps confirm disabled while the required reason is blank and trims it", async () => {
    const { user, results } = await open({ title: "作废？", reasonRequired: true, reasonLabel: "作废原因" });
    const field = screen.getByLabelText("作废原因");
    expect(document.activeElement).toBe(field);
    expect(field.getAttribute("placeholder")).toBe("请填写原因");
    const confirmBtn = screen.getByRole("button", { name: "确认" });
    await user.type(field, "   ");
    expect(confirmBtn.hasAttribute("disabled") || confirmBtn.getAttribute("data-disabled") === "true").toBe(true);
    await user.click(confirmBtn);
    expect(results).toEqual([]);
    await user.type(field, " 印刷错误 ");
    await user.click(screen.getByRole("button", { name: "确认" }));
    await waitFor(() => expect(results).toEqual([{ reason: "印刷错误" }]));
  });

  it("clears the reason between requests", async () => {
    const { user, results } = await open({ title: "作废？", reasonRequired: true });
    await user.type(screen.getByLabelText("原因"), "旧原因");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(results).toEqual([false]));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await user.click(screen.getByRole("button", { name: "打开" }));
    await screen.findByRole("dialog");
    expect((screen.getByLabelText("原因") as HTMLInputElement).value).toBe("");
  });

  it("counts the reason against the platform's limit and blocks confirm past it", async () => {
    const { user, results } = await open({ title: "作废？", reasonRequired: true, reasonMax: 4 });
    const field = screen.getByLabelText("原因");
    await user.type(field, "印刷错误");
    expect(screen.getByText("4/4")).toBeVisible();
    await user.type(field, "了");
    expect(screen.getByText("最多 4 个字符,已超出 1 个(5/4)")).toBeVisible();
    const confirmBtn = screen.getByRole("button", { name: "确认" });
    expect(confirmBtn.hasAttribute("disabled") || confirmBtn.getAttribute("data-disabled") === "true").toBe(true);
    await user.type(field, "{Backspace}");
    await user.click(screen.getByRole("button", { name: "确认" }));
    await waitFor(() => expect(results).toEqual([{ reason: "印刷错误" }]));
  });

  it("saves inside the dialog: a refusal stays open with the reason, a success closes it", async () => {
    const saved: (string | undefined)[] = [];
    let refuse = true;
    const { user, results } = await open({
      title: "作废？",
      reasonRequired: true,
      onConfirm: async ({ reason }) => {
        saved.push(reason);
        if (refuse) throw Object.assign(new Error("quorin API 409: {}"), { readable: "码已作废" });
      },
    });
    await user.type(screen.getByLabelText("原因"), "印刷错误");
    await user.click(screen.getByRole("button", { name: "确认" }));
    expect(await screen.findByText("码已作废")).toBeVisible();
    expect(screen.getByRole("dialog")).toBeVisible();
    expect(screen.getByLabelText("原因")).toHaveValue("印刷错误");
    expect(results).toEqual([]);
    refuse = false;
    await user.click(screen.getByRole("button", { name: "确认" }));
    await waitFor(() => expect(results).toEqual([{ reason: "印刷错误" }]));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(saved).toEqual(["印刷错误", "印刷错误"]);
  });
});
