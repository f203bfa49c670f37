// What people read when a request fails: the platform's own message in every
// client and error form, the connection notice when nothing answered, while
// the error's own message keeps the client's form.
import { list, record, str } from "@contract/shape.ts";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { errorText } from "@/kit";
import { UNREACHABLE_TEXT, send } from "./core";
import { endpointPolicy, QuorinApiError } from "./endpoint";
import { createClient, KitRequestError } from "./kit";
import { startLoopback, type Answer } from "../test/loopback";

let next: Answer = { status: 200, body: "{}" };
let server: Awaited<ReturnType<typeof startLoopback>>;
beforeAll(async () => {
  server = await startLoopback(() => next);
});
afterAll(() => server.close());

const base = () => `${server.origin}/api/v1`;
const failure = async (run: () => Promise<unknown>) => {
  try {
    await run();
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
};

describe("the text of a failed answer", () => {
  const long = "x".repeat(400);
  it.each([
    ["a JSON message", 404, JSON.stringify({ message: "批次不存在" }), "批次不存在"],
    [
      "a list of messages",
      400,
      JSON.stringify({ message: ["reason 过长", "action 无效"] }),
      "reason 过长; action 无效",
    ],
    ["a nested error message", 409, JSON.stringify({ error: { code: "E1", message: "已作废" } }), "已作废"],
    ["a text error", 403, JSON.stringify({ error: "缺少权限 codes:write" }), "缺少权限 codes:write"],
    ["a short plain text", 502, "上游不可用", "上游不可用"],
    ["an HTML error page", 502, "<html><body>Bad Gateway</body></html>", "平台未能完成请求(HTTP 502)。"],
    ["an empty body", 500, "", "平台未能完成请求(HTTP 500)。"],
    ["a long plain text", 500, long, "平台未能完成请求(HTTP 500)。"],
    ["JSON without a message", 500, JSON.stringify({ ok: false }), "平台未能完成请求(HTTP 500)。"],
  ])("%s", async (_name, status, body, shown) => {
    next = { status, body };
    for (const read of ["json", "text", "blob", "none"] as const) {
      const error = await failure(() => send("/x", { base: base(), read, policy: endpointPolicy }));
      expect(error).toBeInstanceOf(QuorinApiError);
      expect(errorText(error)).toBe(shown);
      // The error's own message keeps the long form for JSON and the short form otherwise.
      expect((error as Error).message).toBe(
        read === "json" ? `quorin API ${status}: ${body.slice(0, 200)}` : `quorin API ${status}`,
      );
    }
    const kit = await failure(() => createClient({ baseUrl: server.origin })("/y"));
    expect(kit).toBeInstanceOf(KitRequestError);
    expect(errorText(kit)).toBe(shown);
  });

  it("shows the 413 of an oversized archive with the platform's advice, in the short form", async () => {
    next = { status: 413, body: JSON.stringify({ message: "单次最多导出 5000 个二维码,请改用 VDP CSV" }) };
    const error = await failure(() => send("/archive", { base: base(), read: "blob", policy: endpointPolicy }));
    expect((error as Error).message).toBe("quorin API 413");
    expect(errorText(error)).toBe("单次最多导出 5000 个二维码,请改用 VDP CSV");
  });

  it("shows a wrong-shaped answer without the status prefix", async () => {
    next = { status: 200, body: JSON.stringify([{ token: 1 }]) };
    const error = await failure(() =>
      send("/codes?limit=5", { base: base(), shape: list(record({ token: str })), policy: endpointPolicy }),
    );
    expect(errorText(error)).toBe("平台答复格式不符 (/codes: [0].token: 应为文本)");
  });

  it("shows the connection notice when nothing answers, keeping the browser's own error", async () => {
    const closed = await startLoopback(() => next);
    await closed.close();
    const error = await failure(() => send("/x", { base: `${closed.origin}/api/v1`, policy: endpointPolicy }));
    expect(error).toBeInstanceOf(TypeError);
    expect(errorText(error)).toBe(UNREACHABLE_TEXT);
    expect(errorText(error)).toMatch(/^无法连接平台/);
  });

  it("leaves an abort and errors of other origins as they are", async () => {
    const aborted = new AbortController();
    aborted.abort();
    const error = await failure(() => send("/x", { base: base(), signal: aborted.signal, policy: endpointPolicy }));
    expect(errorText(error)).toBe((error as Error).message);
    expect(errorText(new Error("本地校验失败"))).toBe("本地校验失败");
    expect(errorText("plain")).toBe("plain");
  });
});
