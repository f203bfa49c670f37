import { render, screen } from "@testing-library/react";
import i18next from "i18next";
import { Suspense } from "react";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { initI18n } from "../../shell/i18n";
import { resetLoginFormState } from "./formState";
import LoginPage, { returnPath } from "./LoginPage";

afterEach(() => resetLoginFormState());

describe("the sign-in page's texts", () => {
  it("come from the console's translation instance, with the built-in text for a missing key", async () => {
    const instance = i18next.createInstance();
    await instance.use(initReactI18next).init({
      lng: "en-US",
      ns: ["auth"],
      resources: { "en-US": { auth: { login: { signIn: "Sign in", company: "Company" } } } },
    });
    render(
      <I18nextProvider i18n={instance}>
        <MemoryRouter initialEntries={["/login"]}>
          <LoginPage />
        </MemoryRouter>
      </I18nextProvider>,
    );
    expect(screen.getByRole("button", { name: "Sign in" })).toBeInTheDocument();
    expect(screen.getByLabelText("Company", { selector: "input" })).toBeInTheDocument();
    expect(screen.getByLabelText("用户名", { selector: "input" })).toBeInTheDocument();
  });

  it("are there on the first render at start, before the console's instance has loaded anything", () => {
    const { instance } = initI18n();
    render(
      <I18nextProvider i18n={instance}>
        <Suspense fallback={<p>waiting</p>}>
          <MemoryRouter initialEntries={["/login"]}>
            <LoginPage />
          </MemoryRouter>
        </Suspense>
      </I18nextProvider>,
    );
    expect(screen.queryByText("waiting")).not.toBeInTheDocument();
    expect(screen.getByLabelText("密码", { selector: "input" })).toBeInTheDocument();
  });
});

describe("where a sign-in returns to", () => {
  it.each([
    [{ from: "/code-library?tab=all#top" }, "/code-library?tab=all#top"],
    [{ from: "/codes/QR-1" }, "/codes/QR-1"],
    [null, "/"],
    [{ from: 7 }, "/"],
    // Never another site, never the sign-in page itself.
    [{ from: "https://elsewhere.example/" }, "/"],
    [{ from: "//elsewhere.example/" }, "/"],
    [{ from: "/\\elsewhere.example/" }, "/"],
    [{ from: "/login" }, "/"],
    [{ from: "/login?x=1" }, "/"],
  ])("%j → %s", (state, path) => {
    expect(returnPath(state)).toBe(path);
  });
});
