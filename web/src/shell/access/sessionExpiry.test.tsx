import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AuthProvider, RequireAuth } from "../../session";
import { resetSessionClientForTesting, setPageNavigator } from "../../session/client";
import { resetLoginFormState } from "../../session/login/formState";
import LoginPage from "../../session/login/LoginPage";
import { startSim } from "../../test/sim";
import { DEMO, signedInSim } from "../../test/renderPage";
import { ProductAccessGate } from "./ProductAccessGate";

function consoleAt(path: string) {
  render(
    <ProductAccessGate productId="quorin">
      <AuthProvider>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/login" element={<LoginPage />} />
            <Route
              path="/code-library"
              element={
                <RequireAuth>
                  <input aria-label="草稿" />
                </RequireAuth>
              }
            />
          </Routes>
        </MemoryRouter>
      </AuthProvider>
    </ProductAccessGate>,
  );
}

describe("a platform restart while the console is open", () => {
  beforeEach(async () => {
    resetSessionClientForTesting();
    resetLoginFormState();
    await signedInSim();
  });

  it("says the session expired, signs in again and comes back to the same page, never a re-check loop", async () => {
    const navigate = vi.fn<(url: string) => void>();
    setPageNavigator(navigate);
    consoleAt("/code-library");
    expect(await screen.findByLabelText("草稿")).toBeVisible();

    // The platform restarted: it knows neither the access token nor the refresh token.
    await startSim();
    act(() => void fireEvent.focus(window));

    expect(await screen.findByRole("status")).toHaveTextContent("会话已过期，请重新登录");
    expect(screen.queryByRole("button", { name: "重新检查" })).toBeNull();
    expect(screen.queryByLabelText("草稿")).toBeNull();

    const user = userEvent.setup();
    await user.type(screen.getByLabelText("公司名称", { selector: "input" }), DEMO.companyName);
    await user.type(screen.getByLabelText("用户名", { selector: "input" }), DEMO.username);
    await user.type(screen.getByLabelText("密码", { selector: "input" }), `${DEMO.password}{Enter}`);
    await user.click(await screen.findByRole("button", { name: "不保存" }));
    await waitFor(() => expect(navigate).toHaveBeenCalledWith("/code-library"));
  });
});
