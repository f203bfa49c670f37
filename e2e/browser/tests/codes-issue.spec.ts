import { readFile } from "node:fs/promises";
import { unzipSync } from "fflate";
import jsQR from "jsqr";
import { PNG } from "pngjs";
import { expect, test, batchesLabelled, uniqueLabel } from "./support";

const BRAND_DOMAIN = "scan.brand-demo.example";

async function openIssue(page: import("@playwright/test").Page, label: string) {
  await page.goto("/issue");
  await expect(page.getByRole("heading", { name: "发码", level: 1 })).toBeVisible();
  await page.getByRole("radio", { name: /空白码/ }).check();
  await page.getByLabel("批次名(可选)").fill(label);
}

test.describe("issue codes", () => {
  test("issues a batch of 100, lists it in the history and shows its statistics", async ({ page, signIn }) => {
    const label = uniqueLabel("issue");
    await signIn(page);
    await openIssue(page, label);
    await expect(page.getByLabel("数量")).toHaveValue("100");
    const answer = page.waitForResponse(
      (r) => r.url().endsWith("/quorin/codes/batch") && r.request().method() === "POST",
    );
    await page.getByRole("button", { name: "生成空白码", exact: true }).click();
    const { batchId, tokens } = (await (await answer).json()) as { batchId: string; tokens: string[] };

    const result = page.getByRole("region", { name: "发码结果" });
    await expect(result).toContainText(batchId);
    await expect(result.getByRole("button", { name: "查看全部 100 个" })).toBeVisible();
    await expect(result.getByRole("button", { name: "去绑定赋义" })).toBeVisible();
    await expect(page.getByTestId("preview-link")).toHaveText(`https://qr.quorin.example/q/${tokens[0]}`);

    const row = page.getByRole("grid", { name: "发码历史" }).getByRole("row").filter({ hasText: label });
    await expect(row).toContainText("已打印 100");
    await row.getByText(label).click();
    const drawer = page.getByRole("dialog").filter({ hasText: "批次详情" });
    await expect(drawer).toContainText(batchId);
    await expect(drawer.getByLabel("状态分布与激活")).toContainText("共 100 个");
    await expect(drawer.getByRole("progressbar", { name: "已激活率" })).toBeVisible();

    // The token drawer lists and filters every code of the batch.
    await drawer.getByRole("button", { name: "关闭" }).click();
    await result.getByRole("button", { name: "查看全部 100 个" }).click();
    const tokenDrawer = page.getByRole("dialog").filter({ hasText: "全部 token" });
    await tokenDrawer.getByLabel("过滤 token").fill(tokens[42].slice(2).toLowerCase());
    await expect(tokenDrawer.getByTestId("token-hit-count")).toHaveText("命中 1 个");
    await tokenDrawer.getByRole("button", { name: tokens[42] }).click();
    await expect(page).toHaveURL(new RegExp(`/codes/${tokens[42]}$`));
    await expect(page.getByText("已印刷(发码)")).toBeVisible();
  });

  test("downloads the printing file and a QR archive whose images carry the scan links", async ({ page, signIn }) => {
    const label = uniqueLabel("export");
    await signIn(page);
    await openIssue(page, label);
    await page.getByLabel("数量").fill("12");
    const answer = page.waitForResponse(
      (r) => r.url().endsWith("/quorin/codes/batch") && r.request().method() === "POST",
    );
    await page.getByRole("button", { name: "生成空白码", exact: true }).click();
    const { batchId, tokens } = (await (await answer).json()) as { batchId: string; tokens: string[] };
    const result = page.getByRole("region", { name: "发码结果" });

    const csvDownload = page.waitForEvent("download");
    await result.getByRole("button", { name: "导出 VDP CSV" }).click();
    const csv = await csvDownload;
    expect(csv.suggestedFilename()).toBe(`quorin-batch-${batchId}.csv`);
    const lines = (await readFile(await csv.path(), "utf8")).trim().split("\n");
    expect(lines[0]).toBe("seq,token,url");
    expect(lines.slice(1).map((l) => l.split(",")[1])).toEqual(tokens);
    await expect(result).toContainText(`批次 ${batchId} 的 CSV 已开始下载。`);

    await page.getByRole("button", { name: /扫码访问域名/ }).click();
    await page.getByRole("option", { name: `${BRAND_DOMAIN} · 品牌域名` }).click();
    const zipDownload = page.waitForEvent("download");
    await result.getByRole("button", { name: "二维码图包" }).click();
    const zip = await zipDownload;
    expect(zip.suggestedFilename()).toBe(`quorin-qr-${batchId}.zip`);
    const files = unzipSync(new Uint8Array(await readFile(await zip.path())));
    const links = Object.entries(files).map(([name, bytes]) => {
      expect(name).toMatch(/\.png$/);
      const png = PNG.sync.read(Buffer.from(bytes));
      return jsQR(new Uint8ClampedArray(png.data), png.width, png.height)?.data;
    });
    expect(links.sort()).toEqual(tokens.map((t) => `https://${BRAND_DOMAIN}/q/${t}`).sort());
    await expect(result).toContainText(`批次 ${batchId} 的二维码图包(${BRAND_DOMAIN})已开始下载。`);
  });

  test("a retry after a lost answer does not issue a second batch", async ({ page, signIn }) => {
    const label = uniqueLabel("retry");
    await signIn(page);
    await openIssue(page, label);
    let lost = 0;
    await page.route("**/quorin/codes/batch", async (route) => {
      if (route.request().method() !== "POST" || lost > 0) return route.fallback();
      lost++;
      // The platform handles the request, but its answer never reaches the page.
      await route.fetch();
      await route.abort("failed");
    });
    const button = page.getByRole("button", { name: "生成空白码", exact: true });
    await button.click();
    await expect(page.getByRole("alert").filter({ hasText: /无法连接平台/ })).toBeVisible();
    expect(await batchesLabelled(label)).toHaveLength(1);

    await button.click();
    await expect(page.getByRole("region", { name: "发码结果" })).toBeVisible();
    const batches = await batchesLabelled(label);
    expect(batches).toHaveLength(1);
    await expect(page.getByRole("region", { name: "发码结果" })).toContainText(batches[0].batchId);
  });
});
