// The request core and its policies: error forms, bodies, empty answers and
// answer shapes, against a real loopback server.
import { list, record, str, num, optional, orEmpty } from "@contract/shape.ts";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { send, setCredentialSource, type ErrorPolicy } from "./core";
import { callJson, endpointPolicy, getJson, postJson, QuorinApiError, QuorinShapeError } from "./endpoint";
import { startLoopback, type Answer, type Seen } from "../test/loopback";

let next: (seen: Seen) => Answer = () => ({ status: 200, body: "{}" });
let server: Awaited<ReturnType<typeof startLoopback>>;
beforeAll(async () => {
  server = await startLoopback((s) => next(s));
});
afterAll(() => server.close());
beforeEach(() => {
  server.seen.length = 0;
  setCredentialSource({ accessToken: () => "tok", orgId: () => "org" });
});

const base = () => `${server.origin}/api/v1`;
const json = (body: unknown, status = 200): Answer => ({ status, body: JSON.stringify(body) });

describe("send()", () => {
  it("sends an explicit null and leaves undefined members out", async () => {
    await send("/x", {
      method: "PUT",
      base: base(),
      body: { keep: null, drop: undefined, nested: { n: null } },
      policy: endpointPolicy,
    });
    expect(server.seen[0]?.body).toBe('{"keep":null,"nested":{"n":null}}');
    expect(server.seen[0]?.headers["content-type"]).toBe("application/json");
    expect(server.seen[0]?.headers.authorization).toBe("Bearer tok");
  });

  it.each(["json", "text", "blob", "none"] as const)("treats 204 as success when reading %s", async (read) => {
    next = () => ({ status: 204 });
    const value = await send("/x", { base: base(), read, policy: endpointPolicy });
    if (read === "text") expect(value).toBe("");
    else if (read === "blob") expect((value as Blob).size).toBe(0);
    else expect(value).toBeUndefined();
  });

  it("hands failures and wrong shapes to the caller's policy", async () => {
    const seen: string[] = [];
    const policy: ErrorPolicy = {
      failed: (a) => (seen.push(`failed ${a.status} ${a.path} ${a.read} ${a.text}`), new Error("F")),
      wrongShape: (a) => (seen.push(`shape ${a.status} ${a.path} ${a.detail}`), new Error("S")),
    };
    next = () => ({ status: 409, body: "conflict" });
    await expect(send("/a", { base: base(), read: "text", policy })).rejects.toThrow("F");
    next = () => json([{ token: 1 }]);
    await expect(send("/b", { base: base(), shape: list(record({ token: str })), policy })).rejects.toThrow("S");
    expect(seen).toEqual(["failed 409 /a text conflict", "shape 200 /b [0].token: 应为文本"]);
  });
});

describe("answer shapes", () => {
  const codes = list(record<{ token: string; count?: number }>({ token: str, count: optional(num) }));

  it.each([
    ["an object for a list", {}, "应为列表"],
    ["null for a list", null, "应为列表"],
    ["a field of the wrong kind", [{ token: "a" }, { token: "b", count: "3" }], "[1].count: 应为数字"],
    ["a missing field", [{ count: 1 }], "[0].token: 应为文本"],
  ])("refuses %s as the endpoint module's error", async (_name, body, detail) => {
    next = () => json(body);
    const error = await getJson(`${base()}/quorin/codes?limit=5`, { shape: codes }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(QuorinShapeError);
    expect(error).toBeInstanceOf(QuorinApiError);
    expect((error as Error).message).toBe(`quorin API 200: 平台答复格式不符 (${base()}/quorin/codes: ${detail})`);
  });

  it("accepts what fits, with extra fields and absent optional ones", async () => {
    next = () =>
      json([
        { token: "a", extra: true },
        { token: "b", count: 2 },
      ]);
    await expect(getJson(`${base()}/q`, { shape: codes })).resolves.toHaveLength(2);
  });

  it("refuses an empty answer where data is required, accepts it where the shape allows", async () => {
    next = () => ({ status: 204 });
    await expect(postJson(`${base()}/q`, {}, { shape: record({ id: str }) })).rejects.toThrow(/答复为空/);
    await expect(postJson(`${base()}/q`, {}, { shape: orEmpty(record({ id: str })) })).resolves.toBeUndefined();
    await expect(callJson("DELETE", `${base()}/q`)).resolves.toBeUndefined();
  });
});

describe("an answer's head, before its long last member has arrived", () => {
  const headShape = record<{ id: string; count: number }>({ id: str, count: num });

  it("hands the head over while the rest is still held back, then returns the whole answer", async () => {
    const { createServer } = await import("node:http");
    let release = () => {};
    const held = new Promise<void>((ok) => (release = ok));
    const streaming = createServer((_req, res) => {
      res.writeHead(200, { "content-type": "application/json" });
      res.write('{"id":"B1","count":3,"tokens":["a",');
      void held.then(() => res.end('"b","c"]}'));
    });
    await new Promise<void>((ok) => streaming.listen(0, "127.0.0.1", ok));
    const { port } = streaming.address() as { port: number };
    try {
      const heads: unknown[] = [];
      const answer = send(`http://127.0.0.1:${port}/x`, {
        policy: endpointPolicy,
        head: {
          before: "tokens",
          shape: headShape,
          // The rest is sent only once the head is in: a head read at the end never comes.
          receive: (h) => (heads.push(h), release()),
        },
      });
      await expect(answer).resolves.toEqual({ id: "B1", count: 3, tokens: ["a", "b", "c"] });
      expect(heads).toEqual([{ id: "B1", count: 3 }]);
    } finally {
      streaming.close();
    }
  });

  it.each([
    ["the long member first", { tokens: ["a"], id: "B1", count: 1 }],
    ["a head of the wrong shape", { id: 7, count: 1, tokens: ["a"] }],
    ["the name inside a nested member", { meta: { tokens: 1 }, id: "B1", count: 1 }],
    ["no such member", { id: "B1", count: 1 }],
  ])("gives no head for %s, and still the whole answer", async (_case, body) => {
    next = () => json(body);
    const heads: unknown[] = [];
    const value = await send("/x", {
      base: base(),
      policy: endpointPolicy,
      head: { before: "tokens", shape: headShape, receive: (h) => heads.push(h) },
    });
    expect(value).toEqual(body);
    expect(heads).toEqual([]);
  });
});
