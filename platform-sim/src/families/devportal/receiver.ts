// The simulator's own webhook receiver: a real HTTP server on 127.0.0.1 that
// records every request it gets. Webhook deliveries to its address are really
// sent; it answers 200, or the status named by a path ending in
// "/status/{code}" (so failures and redeliveries can be staged). It starts on
// first use and never keeps the process alive.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";

export interface ReceivedHook {
  path: string;
  eventType?: string;
  deliveryId?: string;
  body: unknown;
  status: number;
  at: number;
}

const MAX_KEPT = 200;
const MAX_BODY = 64 * 1024;

export class HookReceiver {
  private server: Server | null = null;
  private started: Promise<string> | null = null;
  readonly received: ReceivedHook[] = [];

  constructor(private readonly now: () => number) {}

  /** The receiver's base address ("http://127.0.0.1:{port}/hooks"). */
  address(): Promise<string> {
    this.started ??= new Promise<string>((resolve, reject) => {
      const server = createServer((req, res) => {
        const chunks: Buffer[] = [];
        let size = 0;
        req.on("data", (chunk: Buffer) => {
          size += chunk.length;
          if (size <= MAX_BODY) chunks.push(chunk);
        });
        req.on("end", () => {
          const path = (req.url ?? "/").split("?")[0] ?? "/";
          const m = /\/status\/(\d{3})$/.exec(path);
          const status = m ? Number(m[1]) : 200;
          let body: unknown = Buffer.concat(chunks).toString("utf8");
          try {
            body = JSON.parse(body as string);
          } catch {
            // kept as text
          }
          this.received.push({
            path,
            eventType: header(req.headers["x-quorin-event"]),
            deliveryId: header(req.headers["x-quorin-delivery"]),
            body,
            status,
            at: this.now(),
          });
          if (this.received.length > MAX_KEPT) this.received.shift();
          res.writeHead(status, { "content-type": "application/json" });
          res.end(JSON.stringify({ received: status < 300 }));
        });
      });
      server.on("error", reject);
      server.listen(0, "127.0.0.1", () => {
        server.unref();
        this.server = server;
        resolve(`http://127.0.0.1:${(server.address() as AddressInfo).port}/hooks`);
      });
    });
    return this.started;
  }

  /** Whether `url` points at this receiver (only then is a delivery really sent). */
  async owns(url: string): Promise<boolean> {
    if (!this.started) return false;
    const base = new URL(await this.started);
    try {
      const u = new URL(url);
      return u.origin === base.origin && u.pathname.startsWith(base.pathname);
    } catch {
      return false;
    }
  }

  close(): void {
    this.server?.close();
  }
}

function header(v: string | string[] | undefined): string | undefined {
  return Array.isArray(v) ? v[0] : v;
}
