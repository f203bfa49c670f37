// CORS as the platform answers it: any origin is echoed back (the desktop's
// "quorin://localhost", the dev server, and "null" from sandboxed frames),
// with credentials, so the console can call from wherever it is served.
import type { MiddlewareHandler } from "hono";

const ALLOW_METHODS = "GET, POST, PUT, PATCH, DELETE, OPTIONS, HEAD";
const ALLOW_HEADERS = "Authorization, X-Enterprise-Id, Content-Type, Accept, Cache-Control, Last-Event-ID";
const EXPOSE_HEADERS = "Content-Disposition";

export const cors: MiddlewareHandler = async (c, next) => {
  const origin = c.req.header("origin");
  const preflight = c.req.method === "OPTIONS" && c.req.header("access-control-request-method") !== undefined;
  if (preflight) {
    const headers = new Headers({
      "Access-Control-Allow-Methods": ALLOW_METHODS,
      "Access-Control-Allow-Headers": ALLOW_HEADERS,
      "Access-Control-Max-Age": "600",
      Vary: "Origin, Access-Control-Request-Headers",
    });
    if (origin !== undefined) {
      headers.set("Access-Control-Allow-Origin", origin);
      headers.set("Access-Control-Allow-Credentials", "true");
    }
    if (c.req.header("access-control-request-private-network") === "true") {
      headers.set("Access-Control-Allow-Private-Network", "true");
    }
    return new Response(null, { status: 204, headers });
  }
  await next();
  if (origin === undefined) return;
  try {
    c.res.headers.set("Access-Control-Allow-Origin", origin);
  } catch {
    // Some responses (e.g. Response.redirect) carry immutable headers.
    c.res = new Response(c.res.body, c.res);
    c.res.headers.set("Access-Control-Allow-Origin", origin);
  }
  c.res.headers.set("Access-Control-Allow-Credentials", "true");
  c.res.headers.set("Access-Control-Expose-Headers", EXPOSE_HEADERS);
  c.res.headers.append("Vary", "Origin");
};
