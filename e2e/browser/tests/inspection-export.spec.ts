import { readFile } from "node:fs/promises";
import { expect, test, api, issueCodes, sim } from "./support";

interface Anomaly {
  token: string;
  kind: string;
  ts: number;
}

test.describe("channel authorisation and anomaly evidence", () => {
  test("authorises a token list, a scan from another channel becomes an alert, and the export reads back field for field", async ({
    page,
    signIn,
  }) => {
    const { tokens } = await issueCodes(2);
    await signIn(page);
    await page.goto("/antiforgery");
    await expect(page.getByText("加载防伪稽查…")).toHaveCount(0);

    await page.getByRole("button", { name: /目标范围/ }).click();
    await page.getByRole("option", { name: "按 token 列表" }).click();
    const submit = page.getByRole("button", { name: "写入授权" });
    await page.getByLabel("token 列表(逗号分隔)").fill(`, ${tokens[0]}, ,${tokens[1]}`);
    await expect(submit).toBeDisabled();
    await page.getByLabel("授权渠道(如 amazon-us)").fill(" amazon-us ");
    await submit.click();
    await expect(page.getByText("已写入授权 → 2 个码(此后非授权渠道/区扫码将触发窜货告警)")).toBeVisible();
    await expect(page.getByLabel("token 列表(逗号分隔)")).toHaveValue("");
    await expect(page.getByLabel("授权渠道(如 amazon-us)")).toHaveValue(" amazon-us ");

    // A scan from a channel whose name would run as a formula and holds quotes and a comma.
    const channel = '=HYPERLINK("http://x.example"),1';
    await sim("/codes/scan", { token: tokens[0], channel, geo: { cc: "US", region: "CA" } });
    await page.reload();
    await expect(page.getByText("加载防伪稽查…")).toHaveCount(0);
    const stats = await api<{ kind: string; count: number }[]>("GET", "/quorin/audit-panel/stats");
    const count = stats.find((s) => s.kind === "channel_mismatch")!.count;
    await page.getByRole("button", { name: `渠道窜货:${count}` }).click();
    await expect(page.getByRole("button", { name: `渠道窜货:${count}` })).toHaveAttribute("aria-pressed", "true");
    const ours = page.getByRole("row").filter({ hasText: tokens[0]! });
    await expect(ours).toContainText("渠道窜货");

    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "维权导出 CSV" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe("quorin-anomalies-channel_mismatch.csv");
    const text = await readFile((await file.path())!, "utf8");

    const listed = await api<Anomaly[]>("GET", "/quorin/audit-panel/anomalies?kind=channel_mismatch");
    const lines = text.split("\n");
    expect(text.endsWith("\n")).toBe(false);
    expect(lines[0]).toBe("token,kind,detail,ts");
    expect(lines).toHaveLength(listed.length + 1);
    // Loaded order, every field quoted.
    expect(lines.slice(1).map((l) => l.split('","')[0])).toEqual(listed.map((a) => `"${a.token}`));
    const line = lines.find((l) => l.startsWith(`"${tokens[0]}"`))!;
    const mine = listed.find((a) => a.token === tokens[0])!;
    expect(line).toBe(
      `"${tokens[0]}","channel_mismatch","authorizedChannel:amazon-us · scanChannel:=HYPERLINK(""http://x.example""),1 · scanRegion:CA","${mine.ts}"`,
    );
  });
});
