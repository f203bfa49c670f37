import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { reconcileAtStart, resetSessionClientForTesting } from "../../session/client";
import { installFakeBridge, removeFakeBridge } from "../../test/fakeBridge";
import { answerWith } from "../../test/answerWith";
import { signedInSim, type PageSim } from "../../test/renderPage";
import { ProductAccessGate, checkAccessAtBoot } from "./ProductAccessGate";

const ACCESS = "/api/v1/platform/products/quorin/access";

let sim: PageSim;

async function consoleWithDraft() {
  render(
    <ProductAccessGate productId="quorin">
      <input aria-label="草稿" />
    </ProductAccessGate>,
  );
  const field = await screen.findByLabelText("草稿");
  await userEvent.type(field, "未保存的内容");
  return field;
}

describe("product access gate after the console was up", () => {
  beforeEach(async () => {
    resetSessionClientForTesting();
    sim = await signedInSim();
  });

  it("keeps the pages and their input through a failed re-check, with a notice that retries", async () => {
    const field = await consoleWithDraft();
    sim.before("GET", ACCESS, () => {
      throw new TypeError("Failed to fetch");
    });
    act(() => void fireEvent.focus(window));
    const notice = await screen.findByRole("alert");
    expect(notice).toHaveTextContent("暂时无法验证应用授权，请重试。");
    expect(screen.getByLabelText("草稿")).toBe(field);
    expect(field).toHaveValue("未保存的内容");

    await userEvent.click(screen.getByRole("button", { name: "重新检查" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(screen.getByLabelText("草稿")).toHaveValue("未保存的内容");
  });

  it("unmounts the pages on an explicit refusal", async () => {
    await consoleWithDraft();
    answerWith("GET", "/platform/products/quorin/access", { productId: "quorin", authorized: false });
    act(() => void fireEvent.focus(window));
    expect(await screen.findByRole("heading", { name: "无法进入此应用" })).toBeInTheDocument();
    expect(screen.queryByLabelText("草稿")).toBeNull();
  });
});

describe("ProductAccessGate, first render", () => {
  afterEach(() => {
    removeFakeBridge();
    localStorage.clear();
    sessionStorage.clear();
  });

  it.each([
    ["in the browser", false],
    ["in the desktop, with the native session read before the first render", true],
  ])("shows a signed-out visitor the content at once, without a verifying frame: %s", async (_name, desktop) => {
    resetSessionClientForTesting();
    if (desktop) {
      installFakeBridge();
      await expect(reconcileAtStart(250)).resolves.toBe(true);
    }
    // Read synchronously: the native read and the checks settle in later tasks.
    render(
      <ProductAccessGate productId="quorin">
        <p>sign-in form</p>
      </ProductAccessGate>,
    );
    const firstFrame = document.body.textContent ?? "";
    expect(firstFrame).toContain("sign-in form");
    expect(firstFrame).not.toContain("正在验证应用授权");
    expect(screen.getByText("sign-in form")).toBeVisible();
  });
});

describe("ProductAccessGate, a check sent at boot", () => {
  beforeEach(async () => {
    resetSessionClientForTesting();
    sim = await signedInSim();
  });

  // The console opens on the gate's own answer for quorin either way, asked once.
  it.each<[string, () => void]>([
    ["is the gate's first check", () => checkAccessAtBoot("quorin")],
    [
      "is not taken for another product: the gate asks its own",
      () => {
        answerWith("GET", "/platform/products/other/access", { productId: "other", authorized: false });
        checkAccessAtBoot("other");
      },
    ],
  ])("%s", async (_, atBoot) => {
    atBoot();
    render(
      <ProductAccessGate productId="quorin">
        <p>console</p>
      </ProductAccessGate>,
    );
    expect(await screen.findByText("console")).toBeVisible();
    expect(sim.count("GET", ACCESS)).toBe(1);
  });
});
