// What a `chat.side_result` event shows in the side result panel.
import { renderToolOutput } from "./toolStream";

export interface SideResult {
  toolName: string;
  text: string;
  error: string;
}

/** The panel's content, or null for an event of another conversation or with nothing to show. */
export function sideResultOf(payload: unknown, activeKey: string | null): SideResult | null {
  if (!payload || typeof payload !== "object") return null;
  const p = payload as { sessionKey?: unknown; toolName?: unknown; result?: unknown; error?: unknown };
  if (typeof p.sessionKey === "string" ? p.sessionKey !== activeKey : !activeKey) return null;
  const error =
    typeof p.error === "string"
      ? p.error
      : p.error && typeof p.error === "object" && typeof (p.error as { message?: unknown }).message === "string"
        ? (p.error as { message: string }).message
        : "";
  const text = p.result === null || p.result === undefined ? "" : renderToolOutput(p.result);
  if (!error && !text) return null;
  return { toolName: typeof p.toolName === "string" && p.toolName ? p.toolName : "工具", text, error };
}
