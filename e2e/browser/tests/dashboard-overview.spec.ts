import { readFile } from "node:fs/promises";
import type { Page } from "@playwright/test";
import { expect, test, api } from "./support";

const kpi = (page: Page, label: string) => page.getByRole("button", { name: new RegExp(`^${label} `) });
const kpiValue = (page: Page, label: string) => kpi(page, label).getByTestId("kpi-value");

async function openDashboard(page: Page) {
  await page.goto("/dashboard");
  await expect(kpi(page, "本期扫码")).toBeVisible();
  await expect(page.getByTestId("scan-map")).toHaveAttribute("data-level", "country");
}

async function chooseRange(page: Page, current: string, next: string) {
  await page.getByRole("button", { name: current, exact: true }).click();
  const popover = page.getByRole("dialog");
  await popover.getByRole("button", { name: next, exact: true }).click();
  await expect(popover).toHaveCount(0);
}

test.describe("operations dashboard", () => {
  test("renders the period with its map, side cards and trend", async ({ page, signIn }) => {
    await signIn(page);
    await openDashboard(page);
    await expect(page.getByText("跨境一物一码 · 本期 vs 前 30 天 · 各域只读聚合(实时落库)")).toBeVisible();
    for (const label of ["本期发码", "本期扫码", "本期新增画像", "本期渠道异常告警"])
      await expect(kpi(page, label)).toBeVisible();
    await expect(kpiValue(page, "本期扫码")).not.toHaveText("0");
    const top = page.getByRole("list", { name: "Top 国家" });
    await expect(top.getByRole("button", { name: /中国/ })).toBeVisible();
    await expect(page.getByTestId("match-rate")).toContainText("已匹配");
    await expect(page.getByRole("list", { name: "最近扫码" }).getByRole("listitem")).toHaveCount(12);
    await expect(page.getByRole("list", { name: "验真裁决(本期)" })).toContainText("正品");
    await expect(page.getByRole("list", { name: "码状态(截至今日)" })).toContainText("已印刷");
    await expect(page.getByRole("link", { name: "看画像" })).toBeVisible();
    await expect(page.getByRole("img", { name: "每日扫码次数" })).toBeVisible();
    await expect(page.getByTestId("trend-previous")).toBeAttached();
    await expect(page.getByRole("region", { name: "赋码工作流" }).getByText(/已完成 \d \/ 6/)).toBeVisible();
  });

  test("a signed-in start and a later visit each ask every answer once, the access check first", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    // Leave the page the sign-in landed on, so none of its requests is counted.
    await page.goto("about:blank");
    const asked: string[] = [];
    page.on("request", (r) => {
      const url = new URL(r.url());
      if (url.pathname.startsWith("/api/v1/") && r.method() === "GET") asked.push(url.pathname + url.search);
    });
    const reports = () => asked.filter((a) => a.startsWith("/api/v1/quorin/reports/"));
    const once = (list: string[]) => expect(list.length).toBe(new Set(list).size);

    // A start that is already signed in: the page's reads start at boot.
    await openDashboard(page);
    await expect(page.getByRole("region", { name: "赋码工作流" })).toBeVisible();
    expect(asked.find((a) => a.includes("/access") || a.startsWith("/api/v1/quorin/"))).toMatch(/\/access$/);
    once(reports());
    expect(reports().length).toBeGreaterThanOrEqual(7);

    // Away and back through the rail: the new visit reads fresh, each answer once.
    const first = reports().length;
    await page.locator("button[data-group=code]").hover();
    await page.getByRole("region", { name: "赋码", exact: true }).getByRole("link", { name: "发码" }).click();
    await expect(page).toHaveURL(/\/issue$/);
    await page.locator("button[data-group=dashboard]").click();
    await expect(kpi(page, "本期扫码")).toBeVisible();
    await expect(page.getByTestId("scan-map")).toHaveAttribute("data-painted", /^country:/);
    const second = reports().slice(first);
    once(second);
    expect(second.length).toBe(first);
  });

  test("switching to 7 days changes the figures, and a late 30-day answer does not overwrite them", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    await openDashboard(page);
    const thirty = Number((await kpiValue(page, "本期扫码").innerText()).replace(/,/g, ""));

    // Hold the next 30-day overview back while 7 days is chosen.
    let released = false;
    await page.route(/\/quorin\/reports\/overview\?from=/, async (route) => {
      const url = new URL(route.request().url());
      const days = (Date.parse(url.searchParams.get("to")!) - Date.parse(url.searchParams.get("from")!)) / 86_400_000;
      if (days >= 29 && !released) await new Promise((r) => setTimeout(r, 1500));
      // The page may have aborted the held request meanwhile.
      await route.continue().catch(() => undefined);
    });
    await chooseRange(page, "近 30 天", "近 7 天");
    await chooseRange(page, "近 7 天", "近 30 天");
    await chooseRange(page, "近 30 天", "近 7 天");
    await expect(page.getByText("本期 vs 前 7 天")).toBeVisible();
    await expect(kpiValue(page, "本期扫码")).not.toHaveText(String(thirty.toLocaleString("zh-CN")));
    const seven = Number((await kpiValue(page, "本期扫码").innerText()).replace(/,/g, ""));
    expect(seven).toBeLessThan(thirty + 50);
    // The held 30-day answer lands now; the 7-day figures stay.
    await page.waitForTimeout(1800);
    released = true;
    await expect(page.getByText("本期 vs 前 7 天")).toBeVisible();
    expect(Number((await kpiValue(page, "本期扫码").innerText()).replace(/,/g, ""))).toBe(seven);
    await expect(page.getByRole("img", { name: "每日扫码次数" }).locator("div[title]")).toHaveCount(7);
  });

  test("drills from the world to a country and its regions, by list and crumb, without mixing levels", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    await openDashboard(page);
    await page.getByRole("list", { name: "Top 国家" }).getByRole("button", { name: /美国/ }).click();
    const regions = page.getByRole("list", { name: "Top 省/州" });
    await expect(regions.getByRole("button", { name: /California/ })).toBeVisible();
    await expect(page.getByTestId("scan-map")).toHaveAttribute("data-level", "region");
    await expect(page.getByRole("navigation", { name: "地图层级" })).toContainText("全球美国");
    await expect(page.getByText("点击省/州下钻到城市")).toBeVisible();

    await regions.getByRole("button", { name: /California/ }).click();
    const cities = page.getByRole("list", { name: "Top 城市" });
    await expect(cities).toContainText("Los Angeles");
    await expect(cities.getByRole("button")).toHaveCount(0); // city rows lead nowhere
    await expect(page.getByTestId("scan-map")).toHaveAttribute("data-level", "city");

    // A slow region answer that arrives after going back to the world is dropped.
    await page.getByRole("button", { name: "全球" }).click();
    await expect(page.getByRole("list", { name: "Top 国家" })).toBeVisible();
    await page.route(/\/quorin\/reports\/geo\?level=region/, async (route) => {
      await new Promise((r) => setTimeout(r, 1200));
      await route.continue().catch(() => undefined);
    });
    await page.getByRole("list", { name: "Top 国家" }).getByRole("button", { name: /中国/ }).click();
    await page.getByRole("button", { name: "全球" }).click();
    await page.waitForTimeout(1600);
    await expect(page.getByRole("list", { name: "Top 国家" })).toBeVisible();
    await expect(page.getByRole("list", { name: "Top 省/州" })).toHaveCount(0);
    await expect(page.getByTestId("scan-map")).toHaveAttribute("data-level", "country");
  });

  test("the world map shows a country's figure under the pointer and drills into it on a click", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    await openDashboard(page);
    const top = page.getByRole("list", { name: "Top 国家" });
    const chinaCount = (await top.getByRole("button", { name: /中国/ }).innerText())
      .split("\n")
      .pop()!
      .replace(/,/g, "");
    const map = page.getByTestId("scan-map");
    await map.scrollIntoViewIfNeeded();
    const box = (await map.boundingBox())!;
    const tip = map.getByRole("tooltip");
    // China lies around these places of the stretched world; the first one under the pointer wins.
    let found: [number, number] | null = null;
    for (const [fx, fy] of [
      [0.77, 0.38],
      [0.76, 0.4],
      [0.79, 0.36],
      [0.74, 0.42],
      [0.8, 0.42],
    ] as const) {
      const point: [number, number] = [box.x + box.width * fx, box.y + box.height * fy];
      await page.mouse.move(...point);
      if ((await tip.isVisible()) && (await tip.innerText()).startsWith("中国")) {
        found = point;
        break;
      }
    }
    expect(found, "China under the pointer").not.toBeNull();
    await expect(tip).toHaveText(new RegExp(`^中国\\s*${chinaCount} 次扫码$`));
    // Over the sea: no tooltip.
    await page.mouse.move(box.x + box.width * 0.37, box.y + box.height * 0.55);
    await expect(tip).toBeHidden();

    await page.mouse.click(...found!);
    await expect(map).toHaveAttribute("data-level", "region");
    await expect(page.getByRole("navigation", { name: "地图层级" })).toContainText("全球中国");
    await expect(page.getByRole("list", { name: "Top 省/州" })).toBeVisible();
    await page.getByRole("button", { name: "全球" }).click();
    await expect(map).toHaveAttribute("data-level", "country");
    await expect(page.getByRole("list", { name: "Top 国家" })).toBeVisible();
  });

  test("exports the trend and the match rate as CSV files", async ({ page, signIn }) => {
    await signIn(page);
    await openDashboard(page);
    const trend = page.waitForEvent("download");
    await page.getByRole("button", { name: "导出趋势 CSV" }).click();
    const file = await trend;
    expect(file.suggestedFilename()).toBe("quorin-trend.csv");
    const lines = (await readFile((await file.path())!, "utf8")).trimEnd().split("\n");
    expect(lines[0]).toBe("day,scans");
    expect(lines).toHaveLength(31);

    const rate = page.waitForEvent("download");
    await page.getByRole("button", { name: "导出匹配率 CSV" }).click();
    const rateFile = await rate;
    expect(rateFile.suggestedFilename()).toBe("quorin-match-rate.csv");
    expect((await readFile((await rateFile.path())!, "utf8")).split("\n")[0]).toBe("day,sent,matched,matchRate");

    // A refused export shows in the page alert.
    await page.route(/\/quorin\/reports\/export/, (route) =>
      route.fulfill({ status: 503, body: '{"message":"导出服务繁忙"}' }),
    );
    await page.getByRole("button", { name: "导出趋势 CSV" }).click();
    await expect(page.getByRole("alert").filter({ hasText: "导出服务繁忙" }).first()).toBeVisible();
  });

  test("the cumulative codes figure is the platform figure", async ({ page, signIn }) => {
    await signIn(page);
    // Other tests may issue codes meanwhile: the page's figure lies between two readings.
    const total = async () => (await api<{ codes: { total: number } }>("GET", "/quorin/reports/overview")).codes.total;
    const before = await total();
    await openDashboard(page);
    const after = await total();
    const text = await kpi(page, "本期发码").innerText();
    const shown = Number(/累计 ([\d,]+)/.exec(text)![1]!.replace(/,/g, ""));
    expect(shown).toBeGreaterThanOrEqual(before);
    expect(shown).toBeLessThanOrEqual(after);
  });
});
