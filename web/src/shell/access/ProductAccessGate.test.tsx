import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ProductAccessGate } from "./ProductAccessGate";

describe("ProductAccessGate, first render", () => {
  afterEach(() => {
    localStorage.clear();
    sessionStorage.clear();
  });

  it("shows a signed-out visitor the content at once, without a verifying frame", () => {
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
