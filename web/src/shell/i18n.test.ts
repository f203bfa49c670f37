import { describe, expect, it, vi } from "vitest";
import { initI18n, localePath } from "./i18n";

describe("localePath", () => {
  it.each([
    [["zh-CN"], ["nav"], "/locales/zh-CN/nav.json"],
    [["en-US"], ["enterpriseAdmin"], "/locales/en-US/enterpriseAdmin.json"],
    // No file: no request at all.
    [["zh-CN"], ["auth"], ""],
    [["zh-CN"], ["common"], ""],
    [["zh"], ["nav"], ""],
    [["zh-CN", "en-US"], ["nav"], ""],
  ])("%j %j → %j", (languages, namespaces, path) => {
    expect(localePath(languages, namespaces)).toBe(path);
  });
});

describe("localePath and the locale files", () => {
  it("asks for exactly the files under public/locales", async () => {
    const { readdirSync } = await import("node:fs");
    const { join } = await import("node:path");
    const root = join(__dirname, "../../public/locales");
    for (const lng of readdirSync(root)) {
      for (const file of readdirSync(join(root, lng))) {
        const ns = file.replace(/\.json$/, "");
        expect(localePath([lng], [ns])).toBe(`/locales/${lng}/${file}`);
      }
    }
  });
});

describe("the instance at start", () => {
  it("is ready at once with the sign-in screen's namespaces, and still loads files through the backend", async () => {
    const requested: string[] = [];
    const fetchStub = (url: string) => {
      requested.push(String(url));
      return Promise.resolve(new Response(JSON.stringify({ home: "首页" }), { status: 200 }));
    };
    vi.stubGlobal("fetch", fetchStub);
    try {
      const { instance } = initI18n();
      expect(instance.isInitialized).toBe(true);
      expect(instance.hasLoadedNamespace("auth")).toBe(true);
      expect(instance.t("title", { ns: "auth", defaultValue: "登录" })).toBe("登录");
      await instance.loadNamespaces("nav");
      expect(requested).toEqual(["/locales/zh-CN/nav.json"]);
      expect(instance.t("home", { ns: "nav" })).toBe("首页");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
