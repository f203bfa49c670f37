// The cloud credentials page against the in-process simulator: adding a key
// pair that is never shown again, editing without retyping it, verifying, and
// the failures that keep their dialog open or say what went wrong.
import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signedInSim } from "../../../test/renderPage";
import { stubPlatform } from "@/test/recordWrites";
import { renderConsole } from "../testing";

beforeEach(async () => {
  await signedInSim();
});
afterEach(() => vi.unstubAllGlobals());
// A write, its invalidation and the refetch can outlast 1 s on a busy two-core machine.
configure({ asyncUtilTimeout: 4000 });

const rowOf = async (name: string) => (await screen.findByText(name)).closest("tr") as HTMLElement;

describe("cloud credentials page", () => {
  it("adds a key pair, keeps it on an edit without keys and verifies it", async () => {
    const user = userEvent.setup();
    const writes = stubPlatform();
    await renderConsole("cloud-credentials");
    await rowOf("阿里云主账号");
    await user.click(screen.getAllByRole("button", { name: "新建凭证" })[0]!);
    const drawer = await screen.findByRole("dialog");
    await user.type(within(drawer).getByLabelText(/名称/), "腾讯云生产");
    await user.selectOptions(within(drawer).getByLabelText("云厂商"), "tencent");
    await user.type(within(drawer).getByLabelText("AccessKeyId"), "AKIDe2e0000abcd");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    expect(await within(drawer).findByRole("alert")).toHaveTextContent("请填写 AccessKeyId 与 AccessKeySecret。");
    await user.type(within(drawer).getByLabelText("AccessKeySecret"), "typed-secret-123");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));

    const row = await rowOf("腾讯云生产");
    expect(row).toHaveTextContent("AKID****abcd");
    expect(row).toHaveTextContent("待验证");
    expect(document.body.textContent).not.toContain("typed-secret-123");

    await user.click(within(row).getByRole("button", { name: "编辑" }));
    const edit = await screen.findByRole("dialog");
    const keyId = within(edit).getByLabelText("AccessKeyId") as HTMLInputElement;
    expect(keyId.value).toBe("");
    expect(keyId.placeholder).toBe("留空 = 不修改");
    expect(edit).toHaveTextContent("当前(脱敏): AKID****abcd");
    expect(within(edit).getByLabelText("云厂商")).toBeDisabled();
    await user.clear(within(edit).getByLabelText(/名称/));
    await user.type(within(edit).getByLabelText(/名称/), "腾讯云生产 2");
    await user.click(within(edit).getByRole("button", { name: "保存" }));
    const edited = await rowOf("腾讯云生产 2");
    expect(writes.find((w) => w.method === "PATCH")?.body).toEqual({ name: "腾讯云生产 2" });

    await user.click(within(edited).getByRole("button", { name: "验证" }));
    const verify = await screen.findByRole("dialog");
    await user.click(within(verify).getByRole("button", { name: "开始验证" }));
    const result = await within(verify).findByTestId("verify-result");
    expect(result).toHaveTextContent("凭证有效");
    expect(result).toHaveClass("text-success");
    await user.click(within(verify).getAllByRole("button", { name: "关闭" })[0]!);
    await waitFor(() => expect(edited).toHaveTextContent("已验证"));
  });

  it("keeps a refused removal's dialog open with the platform's message; a failed verification says so", async () => {
    const user = userEvent.setup();
    stubPlatform([
      { method: "DELETE", path: /\/cloud-credentials\/ccr_seed_aws$/, status: 409, message: "凭证仍被云账户引用" },
      { method: "POST", path: /\/verify$/, status: 503, message: "厂商接口暂不可用", times: 1 },
    ]);
    await renderConsole("cloud-credentials");
    const row = await rowOf("AWS 测试环境");
    await user.click(within(row).getByRole("button", { name: "删除" }));
    const confirm = await screen.findByRole("dialog", { name: "确认删除云凭证「AWS 测试环境」?" });
    await user.click(within(confirm).getByRole("button", { name: "删除" }));
    expect(await within(confirm).findByRole("alert")).toHaveTextContent("凭证仍被云账户引用");
    expect(confirm).toBeInTheDocument();
    await user.click(within(confirm).getByRole("button", { name: "取消" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(row).toBeInTheDocument();

    await user.click(within(row).getByRole("button", { name: "验证" }));
    const verify = await screen.findByRole("dialog");
    await user.click(within(verify).getByRole("button", { name: "开始验证" }));
    expect(await within(verify).findByRole("alert")).toHaveTextContent("厂商接口暂不可用");
    // Trying again reaches the provider, which now takes the key.
    await user.click(within(verify).getByRole("button", { name: "重新验证" }));
    expect(await within(verify).findByTestId("verify-result")).toHaveTextContent("凭证有效");
    expect(within(verify).queryByRole("alert")).toBeNull();
    await waitFor(() => expect(row).toHaveTextContent("已验证"));
  });

  it("shows a failed load with 重试 instead of an empty list", async () => {
    const user = userEvent.setup();
    stubPlatform([{ method: "GET", path: /\/cloud-credentials$/, status: 500, message: "凭证服务暂不可用", times: 1 }]);
    await renderConsole("cloud-credentials");
    const failed = await screen.findByRole("alert");
    expect(failed).toHaveTextContent("凭证服务暂不可用");
    expect(screen.queryByText("暂无云凭证")).toBeNull();
    await user.click(within(failed).getByRole("button", { name: "重试" }));
    await rowOf("阿里云主账号");
  });
});
