// The simulator is typechecked in its own package; the web tests see only this.
declare module "@platform-sim/app.ts" {
  export function createApp(options?: Record<string, unknown>): {
    app: { fetch(request: Request): Response | Promise<Response> };
  };
}
