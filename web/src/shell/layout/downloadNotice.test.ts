import { describe, expect, it } from "vitest";
import { downloadNotice, nativeReport } from "./downloadNotice";

describe("what the console says about a saved file", () => {
  it.each([
    [
      "a browser download",
      { kind: "started", fileName: "quorin-trend.csv" },
      false,
      { tone: "info", text: "「quorin-trend.csv」已交给浏览器下载,保存位置见浏览器的下载列表。" },
    ],
    // The desktop reports the path once the file is there.
    ["a desktop start", { kind: "started", fileName: "quorin-trend.csv" }, true, undefined],
    [
      "a desktop file",
      { kind: "finished", path: "/home/u/下载/quorin-trend (1).csv" },
      true,
      {
        tone: "success",
        text: "已保存到 /home/u/下载/quorin-trend (1).csv",
        openPath: "/home/u/下载/quorin-trend (1).csv",
      },
    ],
    [
      "a refusal with its reason",
      { kind: "failed", fileName: "a.csv", error: "创建下载文件失败: Permission denied" },
      true,
      { tone: "error", text: "「a.csv」未能保存:创建下载文件失败: Permission denied" },
    ],
    ["a refusal without details", { kind: "failed" }, true, { tone: "error", text: "文件未能保存。" }],
  ] as const)("%s", (_name, report, desktop, want) => {
    expect(downloadNotice(report, desktop)).toEqual(want);
  });

  it("reads the native payloads and drops a finished one without a path", () => {
    expect(nativeReport("finished", { path: "/d/a.csv", fileName: "a.csv", folder: "/d" })).toEqual({
      kind: "finished",
      path: "/d/a.csv",
      fileName: "a.csv",
    });
    expect(nativeReport("finished", { path: "" })).toBeUndefined();
    expect(nativeReport("finished", null)).toBeUndefined();
    expect(nativeReport("failed", { fileName: 3, error: "磁盘已满" })).toEqual({
      kind: "failed",
      fileName: undefined,
      error: "磁盘已满",
    });
  });
});
