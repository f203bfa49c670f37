import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GatewayClient, reconnectDelay, statusAfterClose, validChallenge, type SocketLike } from "./client";
import { identityFromSeed, type DeviceIdentity } from "./device";

interface SentFrame {
  type: string;
  id: string;
  method: string;
  params: Record<string, unknown>;
}

/** A socket the test drives: it records frames and closes, and plays the gateway's part. */
class FakeSocket implements SocketLike {
  readyState = 0;
  sent: SentFrame[] = [];
  closedWith: { code?: number; reason?: string } | null = null;
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  onerror: SocketLike["onerror"] = null;
  constructor(readonly url: string) {}
  send(data: string) {
    this.sent.push(JSON.parse(data) as SentFrame);
  }
  close(code?: number, reason?: string) {
    // As a browser's socket: scripts may send only 1000 and 3000-4999.
    if (code !== undefined && code !== 1000 && (code < 3000 || code > 4999))
      throw new DOMException("close code not allowed", "InvalidAccessError");
    this.closedWith = { code, reason };
    this.readyState = 3;
    queueMicrotask(() => this.onclose?.({ code: code ?? 1005, reason: reason ?? "" }));
  }
  // --- the gateway's side
  accept() {
    this.readyState = 1;
    this.onopen?.({});
  }
  emit(frame: unknown) {
    this.onmessage?.({ data: typeof frame === "string" ? frame : JSON.stringify(frame) });
  }
  challenge(payload: unknown = { nonce: "n-1", ts: 1_700_000_000_000 }) {
    this.emit({ type: "event", event: "connect.challenge", payload });
  }
  reply(id: string, ok: boolean, body?: unknown) {
    this.emit(ok ? { type: "res", id, ok, payload: body } : { type: "res", id, ok, error: body });
  }
  drop(code: number, reason = "") {
    this.readyState = 3;
    this.onclose?.({ code, reason });
  }
}

/**
 * Waits for an assertion to hold without moving the fake clock (vi.waitFor
 * would advance it): the device signature settles outside the microtask queue.
 */
async function until(check: () => void): Promise<void> {
  for (let i = 0; ; i++) {
    try {
      check();
      return;
    } catch (e) {
      if (i > 500) throw e;
      await new Promise((r) => setImmediate(r));
    }
  }
}

const SEED = Uint8Array.from(Buffer.from("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60", "hex"));
let identity: DeviceIdentity;

function setup() {
  const sockets: FakeSocket[] = [];
  const client = new GatewayClient({
    endpoint: { ws_url: "ws://gateway.test/openclaw", token: "gw-token", version: "9.9" },
    jwt: () => "platform-jwt",
    identity: async () => identity,
    socket: (url) => {
      const s = new FakeSocket(url);
      sockets.push(s);
      return s;
    },
  });
  const statuses: string[] = [];
  client.onStatus((s) => statuses.push(s));
  const last = () => sockets[sockets.length - 1]!;
  /** Opens the current socket and completes the handshake. */
  const handshake = async () => {
    const s = last();
    s.accept();
    s.challenge();
    await until(() => expect(s.sent.some((f) => f.method === "connect")).toBe(true));
    s.reply(s.sent.find((f) => f.method === "connect")!.id, true, {});
    await until(() => expect(client.status).toBe("open"));
  };
  return { client, sockets, statuses, last, handshake };
}

beforeEach(async () => {
  identity ??= await identityFromSeed(SEED);
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("gateway handshake", () => {
  it("opens 50 ms after start and sends the signed connect with both tokens, ids counting from c1", async () => {
    const { client, sockets, last, handshake } = setup();
    client.start();
    expect(sockets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(50);
    expect(client.status).toBe("connecting");
    await handshake();
    const connect = last().sent[0]!;
    expect(connect).toMatchObject({ type: "req", id: "c1", method: "connect" });
    expect(connect.params).toMatchObject({
      minProtocol: 3,
      maxProtocol: 4,
      client: { id: "openclaw-control-ui", mode: "ui", version: "9.9", displayName: "Pelkor" },
      role: "operator",
      caps: ["tool-events"],
      auth: { token: "gw-token" },
      jwt: "platform-jwt",
      device: { id: identity.id, publicKey: identity.publicKey, signedAt: 1_700_000_000_000, nonce: "n-1" },
    });
    expect(connect.params.scopes).toHaveLength(6);
    const call = client.call("agents.list");
    expect(last().sent[1]).toMatchObject({ id: "c2", method: "agents.list", params: {} });
    last().reply("c2", true, { agents: [] });
    await expect(call).resolves.toEqual({ agents: [] });
  });

  it.each([
    ["ts missing", { nonce: "n" }],
    ["blank nonce", { nonce: "  ", ts: 1 }],
    ["ts not finite", { nonce: "n", ts: Number.NaN }],
    ["no payload", null],
  ])("a challenge with %s fails the handshake (close 4008, as browsers refuse 1008)", async (_name, payload) => {
    const { client, last } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    last().accept();
    last().challenge(payload);
    await until(() => expect(last().closedWith).toEqual({ code: 4008, reason: "device handshake failed" }));
    expect(client.status).toBe("error");
    expect(last().sent).toHaveLength(0);
    client.stop();
  });

  it.each([
    ["a rejection", (s: FakeSocket) => s.reply("c1", false, { message: "nope" })],
    ["no answer within 10 s", async () => void (await vi.advanceTimersByTimeAsync(10_000))],
    ["no challenge within 10 s", async () => void (await vi.advanceTimersByTimeAsync(10_000))],
  ])("%s closes the socket as a policy failure and reconnects after 1 s", async (name, fail) => {
    const { client, sockets, last } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    last().accept();
    if (!name.startsWith("no challenge")) {
      last().challenge();
      await until(() => expect(last().sent).toHaveLength(1));
    }
    await fail(last());
    // Not vi.waitFor: with fake timers it moves the clock itself.
    await vi.advanceTimersByTimeAsync(0);
    expect(sockets[0]!.closedWith?.code).toBe(4008);
    expect(client.status).toBe("error");
    await vi.advanceTimersByTimeAsync(999);
    expect(sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sockets).toHaveLength(2);
    expect(client.status).toBe("reconnecting");
    client.stop();
  });

  it("answers one challenge per socket", async () => {
    const { client, last } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    last().accept();
    last().challenge();
    last().challenge();
    await until(() => expect(last().sent).toHaveLength(1));
    await Promise.resolve();
    expect(last().sent).toHaveLength(1);
    client.stop();
  });
});

describe("gateway calls", () => {
  it("fails calls with the texts callers match", async () => {
    const { client, last, handshake } = setup();
    await expect(client.call("x")).rejects.toThrow(/^ws not open$/);
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    await handshake();
    const s = last();
    const withMessage = client.call("a");
    const bare = client.call("b");
    const slow = client.call("c", {}, 5000);
    const pendingAtClose = client.call("d");
    s.emit("not json");
    s.reply("c2", false, { message: "no such agent" });
    s.reply("c3", false, {});
    await expect(withMessage).rejects.toThrow(/^no such agent$/);
    await expect(bare).rejects.toThrow(/^rpc error$/);
    const timeout = expect(slow).rejects.toThrow(/^rpc timeout: c$/);
    await vi.advanceTimersByTimeAsync(5000);
    await timeout;
    s.drop(4001, "kicked");
    await expect(pendingAtClose).rejects.toThrow(/^ws closed: 4001 kicked$/);
    expect(client.status).toBe("error");
    client.stop();
  });

  it("delivers events to their subscribers and then to '*'", async () => {
    const { client, last, handshake } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    await handshake();
    const seen: unknown[] = [];
    const off = client.subscribe("chat", (p) => seen.push(["chat", p]));
    client.subscribe("*", (p) => seen.push(["*", p]));
    last().emit({ type: "event", event: "chat", payload: { n: 1 } });
    off();
    last().emit({ type: "event", event: "chat", payload: { n: 2 } });
    expect(seen).toEqual([
      ["chat", { n: 1 }],
      ["*", { event: "chat", payload: { n: 1 } }],
      ["*", { event: "chat", payload: { n: 2 } }],
    ]);
    client.stop();
  });

  it("on unmount fails pending calls with 'client unmounted' and never reconnects", async () => {
    const { client, sockets, last, handshake } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    await handshake();
    const pending = client.call("slow");
    client.stop();
    await expect(pending).rejects.toThrow(/^client unmounted$/);
    expect(last().closedWith?.code).toBe(1000);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets).toHaveLength(1);
  });

  it("closes a socket still connecting at unmount as soon as it opens", async () => {
    const { client, last } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    client.stop();
    expect(last().closedWith).toBeNull();
    last().accept();
    expect(last().closedWith?.code).toBe(1000);
  });
});

describe("reconnect back-off", () => {
  it("waits 1, 2, 4, 8 and 15 s, then stays closed; a successful handshake resets the count", async () => {
    const { client, sockets, last, handshake } = setup();
    client.start();
    await vi.advanceTimersByTimeAsync(50);
    await handshake();
    const onConnect = vi.fn();
    client.onConnect(onConnect);
    expect(onConnect).toHaveBeenCalledTimes(1);

    last().drop(1006);
    expect(client.status).toBe("closed");
    const waits: number[] = [];
    for (let attempt = 1; attempt <= 6; attempt++) {
      const before = sockets.length;
      let waited = 0;
      while (sockets.length === before && waited < 20_000) {
        await vi.advanceTimersByTimeAsync(500);
        waited += 500;
      }
      if (sockets.length === before) break;
      waits.push(waited);
      last().drop(1006);
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 15000]);
    expect(client.status).toBe("closed");

    // Opened again, a success resets the counter: the next loss waits 1 s again.
    const fresh = setup();
    fresh.client.start();
    await vi.advanceTimersByTimeAsync(50);
    fresh.last().drop(1006);
    await vi.advanceTimersByTimeAsync(1000);
    await fresh.handshake();
    fresh.last().drop(1006);
    await vi.advanceTimersByTimeAsync(1000);
    expect(fresh.sockets).toHaveLength(3);
    fresh.client.stop();
    expect(onConnect).toHaveBeenCalledTimes(1);
  });

  it.each([
    [1, 1000],
    [2, 2000],
    [3, 4000],
    [4, 8000],
    [5, 15000],
    [6, undefined],
    [0, undefined],
  ])("attempt %i waits %s ms", (attempt, ms) => {
    expect(reconnectDelay(attempt)).toBe(ms);
  });

  it.each([
    ["open", 1000, "closed"],
    ["open", 1006, "closed"],
    ["open", 1008, "error"],
    ["open", 4000, "error"],
    ["open", 4001, "error"],
    ["error", 1000, "error"],
  ] as const)("a close from %s with code %i leaves %s", (from, code, to) => {
    expect(statusAfterClose(from, code)).toBe(to);
  });

  it.each([
    [{ nonce: "a", ts: 0 }, true],
    [{ nonce: "a", ts: "1" }, false],
    [{ nonce: "", ts: 1 }, false],
    [{ ts: 1 }, false],
    [{ nonce: "a", ts: Infinity }, false],
  ])("challenge %j is usable: %s", (payload, ok) => {
    expect(validChallenge(payload) !== null).toBe(ok);
  });
});
