import { describe, expect, it } from "vitest";
import { localePath } from "./i18n";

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
