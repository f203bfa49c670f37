// The agent runtime's lifecycle, driven through the native commands: ask its
// status, start it when idle or failed, fetch the gateway endpoint, follow
// download progress and restarts. Tokens are read at each call, never kept
// from the mount.
import { useCallback, useEffect, useRef, useState } from "react";
import { platformRoot } from "../../api/config";
import { currentAccessToken, currentOrgId, invokeNative, listenNative } from "../../session";
import type { GatewayEndpoint } from "./gateway/client";
import { isEndpoint, type DownloadProgress } from "./runtime-logic";

export type RuntimeState = "idle" | "downloading" | "running" | "failed" | (string & {});

export interface RuntimeView {
  state: RuntimeState;
  error: string | null;
  endpoint: GatewayEndpoint | null;
  progress: DownloadProgress | null;
  /** Runs the start step again (the failure view's "重试"). */
  retry: () => void;
}

/** How long an unknown status is re-asked before the page gives up on it. */
export const STATUS_POLL_MS = 2000;
export const STATUS_POLL_LIMIT = 30;
const RESTART_SETTLE_MS = 200;

const textOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useRuntime(enabled: boolean): RuntimeView {
  const [state, setState] = useState<RuntimeState>("idle");
  const [error, setError] = useState<string | null>(null);
  const [endpoint, setEndpoint] = useState<GatewayEndpoint | null>(null);
  const [progress, setProgress] = useState<DownloadProgress | null>(null);
  const alive = useRef(true);

  const fetchEndpoint = useCallback(async (): Promise<boolean> => {
    const ep = await invokeNative("get_openclaw_endpoint");
    if (!alive.current) return false;
    if (!isEndpoint(ep)) return false;
    setEndpoint(ep);
    setState("running");
    return true;
  }, []);

  const start = useCallback(async () => {
    setError(null);
    setState("downloading");
    try {
      await invokeNative("start_openclaw_runtime", {
        jwt: currentAccessToken() ?? "",
        coreBaseUrl: platformRoot(),
        enterpriseId: currentOrgId(),
      });
      if (!alive.current) return;
      setState("running");
      // A runtime that started without an endpoint would leave the page preparing forever.
      if (!(await fetchEndpoint()) && alive.current) {
        setState("failed");
        setError("runtime 已启动但未返回 gateway 端点");
      }
    } catch (e) {
      if (!alive.current) return;
      setState("failed");
      setError(textOf(e));
    }
  }, [fetchEndpoint]);

  useEffect(() => {
    if (!enabled) return;
    alive.current = true;
    // Per run of the effect: a remount (strict mode) must not let the old run start the runtime too.
    let live = true;
    const offs: Array<() => void> = [];
    let poll: ReturnType<typeof setTimeout> | undefined;
    void listenNative("openclaw-download-progress", (p) => setProgress(p)).then((off) =>
      live ? offs.push(off) : off(),
    );
    void listenNative("openclaw-restarted", () => {
      setEndpoint(null);
      setTimeout(() => {
        fetchEndpoint().catch((e: unknown) => console.warn("[openclaw] endpoint after restart failed:", textOf(e)));
      }, RESTART_SETTLE_MS);
    }).then((off) => (live ? offs.push(off) : off()));

    const ask = async (round: number) => {
      try {
        const { status } = await invokeNative("get_openclaw_status");
        if (!live) return;
        if (status === "running") {
          if (!(await fetchEndpoint()) && alive.current) {
            setState("failed");
            setError("runtime 运行中但未返回 gateway 端点");
          }
        } else if (status === "idle" || status === "failed") {
          await start();
        } else {
          // Another status: shown as preparing, asked again for a while.
          setState(status);
          if (round >= STATUS_POLL_LIMIT) {
            setState("failed");
            setError(`runtime 长时间处于 ${status} 状态`);
          } else poll = setTimeout(() => void ask(round + 1), STATUS_POLL_MS);
        }
      } catch (e) {
        if (live) setError(textOf(e));
      }
    };
    void ask(1);
    return () => {
      live = false;
      alive.current = false;
      clearTimeout(poll);
      for (const off of offs) off();
    };
  }, [enabled, fetchEndpoint, start]);

  return { state, error, endpoint, progress, retry: () => void start() };
}
