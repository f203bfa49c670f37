import { expect, test, issueCodes, uniqueLabel } from "./support";

test.describe("code pages accessibility", () => {
  test("issue, library, detail and binding pages have no WCAG A/AA violations", async ({ page, signIn, axe }) => {
    const { tokens } = await issueCodes(1, uniqueLabel("a11y"));
    await signIn(page);
    const pages: [string, string][] = [
      ["/issue", "发一批码"],
      ["/code-library", "全部码"],
      [`/codes/${tokens[0]}`, "绑定状态机"],
      ["/binding", "激活概览"],
    ];
    for (const [path, landmark] of pages) {
      await page.goto(path);
      await expect(page.getByText(landmark, { exact: true }).first()).toBeVisible();
      await page.waitForTimeout(300);
      const result = await (await axe(page)).analyze();
      expect(
        result.violations.map((v) => `${path}: ${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`),
      ).toEqual([]);
    }
  });
});
