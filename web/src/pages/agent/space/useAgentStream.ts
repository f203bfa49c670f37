// The `agent` events of the active conversation: tool cards (shown 80 ms
// after a change, at once on a result), the compaction and fallback banners
// with their timers, and the end of a run that never sent a final. All of it
// belongs to one conversation and starts over when the key changes.
import { useEffect, useRef, useState } from "react";
import type { GatewayClient } from "../gateway/client";
import {
  applyToolEvent,
  compactionBanner,
  fallbackBanner,
  lifecycleEnd,
  TOOL_REFRESH_MS,
  type Banner,
  type ToolEntry,
} from "./toolStream";

export interface AgentStream {
  tools: readonly ToolEntry[];
  compaction: Banner | null;
  fallback: Banner | null;
}

const EMPTY: AgentStream = { tools: [], compaction: null, fallback: null };

export function useAgentStream(
  client: GatewayClient | null,
  sessionKey: string | null,
  onRunEnd: (runId: string, error?: string) => void,
): AgentStream {
  const [state, setState] = useState<AgentStream>(EMPTY);
  const runEnd = useRef(onRunEnd);
  runEnd.current = onRunEnd;

  useEffect(() => {
    setState(EMPTY);
    if (!client || !sessionKey) return;
    let tools: readonly ToolEntry[] = [];
    let refresh: ReturnType<typeof setTimeout> | undefined;
    const timers: Record<"compaction" | "fallback", ReturnType<typeof setTimeout> | undefined> = {
      compaction: undefined,
      fallback: undefined,
    };
    let retrying = false;
    const showTools = () => {
      clearTimeout(refresh);
      refresh = undefined;
      const shown = tools;
      setState((s) => ({ ...s, tools: shown }));
    };
    const banner = (kind: "compaction" | "fallback", b: Banner | null) => {
      clearTimeout(timers[kind]);
      setState((s) => ({ ...s, [kind]: b }));
      if (b?.clearAfterMs) timers[kind] = setTimeout(() => setState((s) => ({ ...s, [kind]: null })), b.clearAfterMs);
    };
    const off = client.subscribe("agent", (payload) => {
      const p = payload as { sessionKey?: unknown; stream?: unknown; runId?: unknown; data?: { phase?: unknown } };
      if (!p || p.sessionKey !== sessionKey) return;
      switch (p.stream) {
        case "tool": {
          const next = applyToolEvent(tools, payload, sessionKey, Date.now());
          if (next === tools) return;
          tools = next;
          if (p.data?.phase === "result") showTools();
          else refresh ??= setTimeout(showTools, TOOL_REFRESH_MS);
          return;
        }
        case "compaction": {
          const b = compactionBanner(p.data);
          retrying = b?.retrying === true;
          return banner("compaction", b);
        }
        case "fallback":
          return banner("fallback", fallbackBanner(p.data, false));
        case "lifecycle": {
          const phase = p.data?.phase;
          if (phase === "fallback" || phase === "fallback_cleared")
            return banner("fallback", fallbackBanner(p.data, phase === "fallback_cleared"));
          const end = lifecycleEnd(p.data);
          if (!end) return;
          if (typeof p.runId === "string") runEnd.current(p.runId, end.error);
          if (retrying) {
            retrying = false;
            banner("compaction", { text: "上下文已压缩", clearAfterMs: 5000 });
          }
          return;
        }
      }
    });
    return () => {
      off();
      clearTimeout(refresh);
      clearTimeout(timers.compaction);
      clearTimeout(timers.fallback);
    };
  }, [client, sessionKey]);

  return state;
}
