import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim } from "@/test/renderPage";
import CompliancePage from "./CompliancePage";

beforeEach(async () => {
  await signedInSim();
});

describe("opt-out on a customer's behalf", () => {
  it("counts the phone against the platform's limit and holds the opt-out while it is over", async () => {
    const user = userEvent.setup();
    renderPage(<CompliancePage />, "/compliance");
    const submit = await screen.findByRole("button", { name: "加入抑制名单" });
    const phone = screen.getByRole("textbox", { name: "手机" });
    await user.click(phone);
    await user.paste("1".repeat(41));
    expect(await screen.findByText("最多 40 个字符,已超出 1 个(41/40)")).toBeInTheDocument();
    expect(submit).toBeDisabled();
    await user.type(phone, "{Backspace}");
    expect(await screen.findByText("40/40")).toBeInTheDocument();
    expect(submit).toBeEnabled();
  });
});
