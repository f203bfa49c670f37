// The cloud accounts page against the in-process simulator: the days-left
// warning, check all, creating and editing an account (budget and regions),
// the diagnosis, and failures that keep the drawer open or say so.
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

// The name comes first in a row (a credential may carry the same name further on).
const rowOf = async (name: string) => (await screen.findAllByText(name))[0]!.closest("tr") as HTMLElement;

describe("cloud accounts page", () => {
  it("warns of days running out, checks all accounts and diagnoses one", async () => {
    const user = userEvent.setup();
    await renderConsole("cloud-accounts");
    // 1 300 at 200 a day: 6.5 days; 12 860.5 at 280.68 a day is far from it.
    expect(await rowOf("阿里云 CDN 账单")).toHaveTextContent("约剩 6.5 天");
    expect(await rowOf("阿里云生产账单")).not.toHaveTextContent("约剩");
    expect(await rowOf("阿里云生产账单")).toHaveTextContent("CNY 12,860.5");

    await user.click(screen.getByRole("button", { name: "批量检查" }));
    const summary = await screen.findByRole("status");
    expect(summary).toHaveTextContent("已检查 3 个账户:成功 2 个,失败 1 个。");
    const aws = await rowOf("AWS 测试环境");
    await waitFor(() => expect(aws).toHaveTextContent("凭证失效"));
    await user.click(within(summary).getByRole("button", { name: "关闭" }));
    expect(screen.queryByRole("status")).toBeNull();

    await user.click(within(aws).getByRole("button", { name: "诊断" }));
    const drawer = await screen.findByRole("dialog");
    expect(await within(drawer).findByTestId("diagnosis-status")).toHaveTextContent("存在异常");
    expect(drawer).toHaveTextContent("凭证已失效,请重新验证云凭证");
  });

  it("creates an account on a credential and removes its budget on edit", async () => {
    const user = userEvent.setup();
    const writes = stubPlatform();
    await renderConsole("cloud-accounts");
    await rowOf("阿里云生产账单");
    await user.click(screen.getAllByRole("button", { name: "新建账户" })[0]!);
    const drawer = await screen.findByRole("dialog");
    await user.type(within(drawer).getByLabelText(/名称/), "阿里云测试账单");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    expect(await within(drawer).findByRole("alert")).toHaveTextContent("请选择一对关联凭证。");
    await user.selectOptions(await within(drawer).findByLabelText("关联凭证"), "阿里云主账号 · 阿里云");
    await user.type(within(drawer).getByLabelText("月度预算"), "-1");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    expect(await within(drawer).findByRole("alert")).toHaveTextContent("请填写有效的预算金额(非负数)。");
    await user.clear(within(drawer).getByLabelText("月度预算"));
    await user.type(within(drawer).getByLabelText("月度预算"), "3000");
    await user.type(within(drawer).getByLabelText("地域"), "cn-hangzhou,{Enter}us-east-1");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    const row = await rowOf("阿里云测试账单");
    expect(row).toHaveTextContent("预算 CNY 3,000");
    expect(writes.find((w) => w.method === "POST")?.body).toEqual({
      name: "阿里云测试账单",
      credentialId: "ccr_seed_aliyun",
      budgetAmount: 3000,
      regionList: ["cn-hangzhou", "us-east-1"],
    });

    await user.click(within(row).getByRole("button", { name: "编辑" }));
    const edit = await screen.findByRole("dialog");
    expect(edit).toHaveTextContent("关联凭证在创建后不可更改。");
    await user.clear(within(edit).getByLabelText("月度预算"));
    await user.click(within(edit).getByRole("button", { name: "保存" }));
    await waitFor(() => expect(row).toHaveTextContent("预算 —"));
    expect(writes.find((w) => w.method === "PATCH")?.body).toMatchObject({ budgetAmount: null });
  });

  it("keeps a refused save's drawer open with the platform's message; a failed single check says so", async () => {
    const user = userEvent.setup();
    stubPlatform([
      { method: "PATCH", path: /\/cloud-accounts\/cac_seed_prod$/, status: 409, message: "账户正被其他管理员修改" },
      { method: "POST", path: /\/cloud-accounts\/cac_seed_cdn\/check$/, status: 502, message: "厂商接口超时" },
    ]);
    await renderConsole("cloud-accounts");
    const prod = await rowOf("阿里云生产账单");
    await user.click(within(prod).getByRole("button", { name: "编辑" }));
    const edit = await screen.findByRole("dialog");
    await user.click(within(edit).getByRole("button", { name: "保存" }));
    expect(await within(edit).findByRole("alert")).toHaveTextContent("账户正被其他管理员修改");
    expect(within(edit).getByLabelText(/名称/)).toHaveValue("阿里云生产账单");
    await user.click(within(edit).getByRole("button", { name: "取消" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    const cdn = await rowOf("阿里云 CDN 账单");
    await user.click(within(cdn).getByRole("button", { name: "检查" }));
    expect(await screen.findByText("检查「阿里云 CDN 账单」失败:厂商接口超时")).toBeInTheDocument();
  });
});
