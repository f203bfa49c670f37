// The agent runtime's gateway client, shared by the assistant page, the
// conversation space and the agent market: one WebSocket, a map of pending
// calls keyed by request id (each with its timer) and a map of event
// subscribers.
//
//   const client = new GatewayClient({ endpoint, jwt: () => currentAccessToken() });
//   client.start();
//   const off = client.onConnect(() => void client.call("sessions.list", {}));
//   const unsub = client.subscribe("chat", (payload) => ...);
//   await client.call("chat.send", { sessionKey, message, deliver: false, idempotencyKey });
//   client.stop();   // unmount: no reconnect, pending calls fail with "client unmounted"
//
// Status: closed → connecting → open; on close "error" (handshake failure,
// code 1008 or ≥ 4000) or "closed", then up to five reconnects after
// 1, 2, 4, 8 and 15 s ("reconnecting" while one is under way). A rejected or
// timed-out handshake closes the socket as a policy failure (1008, or 4008
// where a browser refuses 1008) so that the reconnect runs.
// The connect frame holds the tokens: it is never logged.
import { signHandshake, type DeviceIdentity } from "./device";

export type GatewayStatus = "closed" | "connecting" | "open" | "error" | "reconnecting";

export interface GatewayEndpoint {
  ws_url: string;
  token: string;
  version?: string;
}

/** Delay before reconnect attempt n (1-based); undefined after the last. */
export const RECONNECT_DELAYS_MS = [1000, 2000, 4000, 8000, 15000] as const;
export function reconnectDelay(attempt: number): number | undefined {
  return attempt >= 1 ? RECONNECT_DELAYS_MS[attempt - 1] : undefined;
}

export const DEFAULT_CALL_TIMEOUT_MS = 60_000;
/**
 * Browsers refuse close(1008) from a script (only 1000 and 3000-4999 may be
 * sent): a failed handshake closes with 1008 where the socket allows it and
 * with 4008 otherwise; both leave the status "error".
 */
export const POLICY_CLOSE_CODE = 4008;
export const HANDSHAKE_TIMEOUT_MS = 10_000;
export const OPEN_DELAY_MS = 50;

export const CLIENT_ID = "openclaw-control-ui";
export const CLIENT_MODE = "ui";
export const CLIENT_ROLE = "operator";
export const CLIENT_SCOPES = [
  "operator.read",
  "operator.write",
  "operator.admin",
  "operator.approvals",
  "operator.pairing",
  "operator.talk-secrets",
] as const;

/** Error texts callers may match. */
export const GatewayErrors = {
  notOpen: "ws not open",
  rpc: "rpc error",
  timeout: (method: string) => `rpc timeout: ${method}`,
  closed: (code: number, reason: string) => `ws closed: ${code} ${reason}`,
  unmounted: "client unmounted",
} as const;

/** The part of a browser WebSocket the client uses (tests pass their own). */
export interface SocketLike {
  readonly readyState: number;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  onopen: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  onclose: ((ev: { code: number; reason: string }) => void) | null;
  onerror: ((ev: unknown) => void) | null;
}

const CONNECTING = 0;
const OPEN = 1;
const CLOSING = 2;

export interface GatewayClientOptions {
  endpoint: GatewayEndpoint;
  /** The current platform access token, read at each handshake. */
  jwt?: () => string | null | undefined;
  /** The device identity (loaded once per page load by default). */
  identity: () => Promise<DeviceIdentity>;
  socket?: (url: string) => SocketLike;
  displayName?: string;
  /** Where failures are logged (never the frames). */
  log?: (text: string, detail?: unknown) => void;
}

type Handler = (payload: unknown) => void;

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
  method: string;
}

interface Challenge {
  nonce: string;
  ts: number;
}

/** A challenge payload fit to sign: a non-empty nonce text and a finite ts number. */
export function validChallenge(payload: unknown): Challenge | null {
  if (!payload || typeof payload !== "object") return null;
  const { nonce, ts } = payload as Record<string, unknown>;
  if (typeof nonce !== "string" || !nonce.trim()) return null;
  if (typeof ts !== "number" || !Number.isFinite(ts)) return null;
  return { nonce, ts };
}

/** The status a close leaves. */
export function statusAfterClose(previous: GatewayStatus, code: number): GatewayStatus {
  return previous === "error" || code === 1008 || code >= 4000 ? "error" : "closed";
}

function policyClose(ws: SocketLike): void {
  try {
    ws.close(1008, "device handshake failed");
  } catch {
    ws.close(POLICY_CLOSE_CODE, "device handshake failed");
  }
}

function browserInfo() {
  const nav = typeof navigator !== "undefined" ? navigator : undefined;
  return {
    platform: nav?.platform || "browser",
    userAgent: nav?.userAgent || "pelkor",
    locale: nav?.language || "zh-CN",
  };
}

export class GatewayClient {
  status: GatewayStatus = "closed";
  private ws: SocketLike | null = null;
  private counter = 0;
  private readonly pending = new Map<string, Pending>();
  private readonly subscribers = new Map<string, Set<Handler>>();
  private readonly connectListeners = new Set<() => void>();
  private readonly statusListeners = new Set<(s: GatewayStatus) => void>();
  private attempts = 0;
  private reconnecting = false;
  private stopped = false;
  private timers = new Set<ReturnType<typeof setTimeout>>();
  private handshakeTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly options: GatewayClientOptions) {}

  /** Opens the socket shortly after mount. */
  start(): void {
    this.stopped = false;
    this.later(OPEN_DELAY_MS, () => this.open());
  }

  /** Unmount: no reconnect; pending calls fail with "client unmounted"; the socket is closed. */
  stop(): void {
    this.stopped = true;
    for (const t of this.timers) clearTimeout(t);
    this.timers.clear();
    this.clearHandshakeTimer();
    this.failPending(GatewayErrors.unmounted);
    const ws = this.ws;
    if (!ws) return;
    if (ws.readyState === CONNECTING) ws.onopen = () => ws.close(1000, "client unmounted");
    else if (ws.readyState === OPEN || ws.readyState === CLOSING) ws.close(1000, "client unmounted");
  }

  onStatus(listener: (s: GatewayStatus) => void): () => void {
    this.statusListeners.add(listener);
    return () => this.statusListeners.delete(listener);
  }

  /** Called at once when open, and on every later transition to "open". */
  onConnect(callback: () => void): () => void {
    this.connectListeners.add(callback);
    if (this.status === "open") callback();
    return () => this.connectListeners.delete(callback);
  }

  /** Event subscribers; "*" receives every event as { event, payload }. */
  subscribe(event: string, handler: Handler): () => void {
    let set = this.subscribers.get(event);
    if (!set) this.subscribers.set(event, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }

  /** One request; settles with the response payload or fails with its error text. */
  call<T = unknown>(method: string, params: unknown = {}, timeoutMs = DEFAULT_CALL_TIMEOUT_MS): Promise<T> {
    if (this.status !== "open" && method !== "connect") return Promise.reject(new Error(GatewayErrors.notOpen));
    return this.request<T>(method, params, timeoutMs);
  }

  /** Closes the socket so that the client reconnects (a role change, for example). */
  reconnectNow(code: number, reason: string): void {
    this.ws?.close(code, reason);
  }

  private request<T>(method: string, params: unknown, timeoutMs: number): Promise<T> {
    const ws = this.ws;
    if (!ws || ws.readyState !== OPEN) return Promise.reject(new Error(GatewayErrors.notOpen));
    const id = `c${++this.counter}`;
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(GatewayErrors.timeout(method)));
      }, timeoutMs);
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject, timer, method });
      ws.send(JSON.stringify({ type: "req", id, method, params }));
    });
  }

  private setStatus(status: GatewayStatus): void {
    if (this.status === status) return;
    this.status = status;
    for (const l of [...this.statusListeners]) l(status);
    if (status === "open") for (const c of [...this.connectListeners]) c();
  }

  private later(ms: number, run: () => void): void {
    const t = setTimeout(() => {
      this.timers.delete(t);
      run();
    }, ms);
    this.timers.add(t);
  }

  private open(): void {
    if (this.stopped) return;
    const factory = this.options.socket ?? ((url: string) => new WebSocket(url) as unknown as SocketLike);
    let ws: SocketLike;
    try {
      ws = factory(this.options.endpoint.ws_url);
    } catch (e) {
      this.options.log?.("[openclaw] socket failed:", e);
      this.setStatus("error");
      this.scheduleReconnect();
      return;
    }
    this.ws = ws;
    this.counter = 0;
    this.setStatus(this.reconnecting ? "reconnecting" : "connecting");
    let challenged = false;
    ws.onopen = () => {
      // A missing challenge must not leave the handshake waiting forever.
      this.handshakeTimer = setTimeout(
        () => this.handshakeFailed(ws, "[openclaw] connect handshake timeout"),
        HANDSHAKE_TIMEOUT_MS,
      );
    };
    ws.onmessage = (ev) => {
      if (typeof ev.data !== "string") return;
      let frame: unknown;
      try {
        frame = JSON.parse(ev.data);
      } catch {
        return;
      }
      if (!frame || typeof frame !== "object") return;
      const f = frame as Record<string, unknown>;
      if (f.type === "res" && typeof f.id === "string") {
        const p = this.pending.get(f.id);
        if (!p) return;
        this.pending.delete(f.id);
        clearTimeout(p.timer);
        if (f.ok === true) p.resolve(f.payload);
        else {
          const err = f.error as { message?: unknown } | undefined;
          p.reject(new Error(typeof err?.message === "string" && err.message ? err.message : GatewayErrors.rpc));
        }
        return;
      }
      if (f.type === "event" && typeof f.event === "string") {
        if (f.event === "connect.challenge") {
          if (challenged) return;
          challenged = true;
          void this.handshake(ws, f.payload);
          return;
        }
        this.deliver(f.event, f.payload);
      }
    };
    ws.onerror = () => {
      // The close event that follows carries the outcome.
    };
    ws.onclose = (ev) => this.closed(ws, ev.code, ev.reason);
  }

  private async handshake(ws: SocketLike, payload: unknown): Promise<void> {
    let params: Record<string, unknown>;
    try {
      const challenge = validChallenge(payload);
      if (!challenge) throw new Error("invalid connect.challenge payload");
      const identity = await this.options.identity();
      const token = this.options.endpoint.token;
      const signature = await signHandshake(identity, {
        deviceId: identity.id,
        clientId: CLIENT_ID,
        clientMode: CLIENT_MODE,
        role: CLIENT_ROLE,
        scopes: CLIENT_SCOPES,
        ts: challenge.ts,
        token,
        nonce: challenge.nonce,
      });
      const info = browserInfo();
      const jwt = this.options.jwt?.();
      params = {
        minProtocol: 3,
        maxProtocol: 4,
        client: {
          id: CLIENT_ID,
          mode: CLIENT_MODE,
          version: this.options.endpoint.version || "0.1.0",
          platform: info.platform,
          displayName: this.options.displayName ?? "Pelkor",
        },
        role: CLIENT_ROLE,
        scopes: [...CLIENT_SCOPES],
        caps: ["tool-events"],
        auth: { token },
        userAgent: info.userAgent,
        locale: info.locale,
        ...(jwt ? { jwt } : {}),
        device: {
          id: identity.id,
          publicKey: identity.publicKey,
          signature,
          signedAt: challenge.ts,
          nonce: challenge.nonce,
        },
      };
    } catch (e) {
      this.options.log?.("[openclaw] device handshake failed:", e instanceof Error ? e.message : String(e));
      this.clearHandshakeTimer();
      this.setStatus("error");
      policyClose(ws);
      return;
    }
    if (this.ws !== ws || this.stopped) return;
    try {
      await this.request("connect", params, HANDSHAKE_TIMEOUT_MS);
    } catch (e) {
      if (this.ws !== ws || this.stopped) return;
      const text = e instanceof Error ? e.message : String(e);
      if (text.startsWith("rpc timeout")) this.handshakeFailed(ws, "[openclaw] connect handshake timeout");
      else if (!text.startsWith("ws closed")) this.handshakeFailed(ws, "[openclaw] connect handshake rejected:", text);
      return;
    }
    this.clearHandshakeTimer();
    this.attempts = 0;
    this.reconnecting = false;
    this.setStatus("open");
  }

  private handshakeFailed(ws: SocketLike, text: string, detail?: string): void {
    this.clearHandshakeTimer();
    if (this.ws !== ws) return;
    this.options.log?.(text, detail);
    this.setStatus("error");
    policyClose(ws);
  }

  private clearHandshakeTimer(): void {
    if (this.handshakeTimer !== null) clearTimeout(this.handshakeTimer);
    this.handshakeTimer = null;
  }

  private deliver(event: string, payload: unknown): void {
    for (const h of [...(this.subscribers.get(event) ?? [])]) h(payload);
    for (const h of [...(this.subscribers.get("*") ?? [])]) h({ event, payload });
  }

  private failPending(text: string): void {
    for (const [, p] of this.pending) {
      clearTimeout(p.timer);
      p.reject(new Error(text));
    }
    this.pending.clear();
  }

  private closed(ws: SocketLike, code: number, reason: string): void {
    if (this.ws !== ws) return;
    this.ws = null;
    this.clearHandshakeTimer();
    this.failPending(GatewayErrors.closed(code, reason));
    if (this.stopped) return;
    this.setStatus(statusAfterClose(this.status, code));
    this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    if (this.stopped) return;
    const delay = reconnectDelay(this.attempts + 1);
    if (delay === undefined) return;
    this.attempts++;
    this.reconnecting = true;
    this.later(delay, () => this.open());
  }
}
