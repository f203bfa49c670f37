// Streamed `chat` events into the message reducer at most once per frame:
// a delta replaces its run's text, so only the latest one per run is kept
// until the frame; any other event first applies what is held, then itself.
import type { MessageAction } from "./messages";

/** The handler, and a cancel that drops what is held (the conversation was left). */
export function chatBatcher(sessionKey: string, dispatch: (a: MessageAction) => void) {
  const held = new Map<string, unknown>();
  let frame = 0;
  const flush = () => {
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    const payloads = [...held.values()];
    held.clear();
    for (const payload of payloads) dispatch({ type: "chat", sessionKey, payload });
  };
  const handle = (payload: unknown) => {
    const p = payload as { state?: unknown; runId?: unknown } | null;
    if (p?.state === "delta" && typeof p.runId === "string" && typeof requestAnimationFrame === "function") {
      held.set(p.runId, payload);
      frame ||= requestAnimationFrame(flush);
      return;
    }
    flush();
    dispatch({ type: "chat", sessionKey, payload });
  };
  const cancel = () => {
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    held.clear();
  };
  return { handle, cancel };
}
