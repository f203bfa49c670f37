// Asks the platform's LLM for a conversation's title once per conversation
// (per page), when the first exchange is complete and the conversation has
// no real title yet. Switching conversations cancels the request; any
// failure leaves the title as it is.
import { useCallback, useEffect, useRef } from "react";
import { requestTitle } from "../../../api/agent";
import type { ChatMessage } from "./messages";
import { cleanTitle, firstExchange, mayAutoTitle, titleRequest } from "./titles";

export interface AutoTitleOptions {
  sessionKey: string | null;
  messages: readonly ChatMessage[];
  title: string;
  modelId: string | null;
  platform: string;
  credentials: () => { accessToken?: string; orgId?: string | null };
  onTitle: (sessionKey: string, title: string) => void;
}

export function useAutoTitle(o: AutoTitleOptions) {
  const asked = useRef(new Set<string>());
  const hints = useRef(new Map<string, string>());
  const opts = useRef(o);
  opts.current = o;
  // Right after a switch the list still holds the previous conversation's
  // messages (it is cleared in an effect): they never title the new one.
  const seen = useRef<{ key: string | null; stale: readonly ChatMessage[] | null }>({ key: null, stale: null });
  if (seen.current.key !== o.sessionKey) seen.current = { key: o.sessionKey, stale: o.messages };
  const exchange = o.messages !== seen.current.stale ? firstExchange(o.messages) : null;
  const exchangeRef = useRef(exchange);
  exchangeRef.current = exchange;
  const ready = !!exchange && !!o.sessionKey && !!o.modelId;
  const eligible = ready && mayAutoTitle(o.title, o.sessionKey!, hints.current.get(o.sessionKey!));

  useEffect(() => {
    const key = opts.current.sessionKey;
    const ex = exchangeRef.current;
    const model = opts.current.modelId;
    const askedKeys = asked.current;
    if (!eligible || !key || !ex || !model || askedKeys.has(key)) return;
    askedKeys.add(key);
    const abort = new AbortController();
    let done = false;
    requestTitle(opts.current.platform, opts.current.credentials, titleRequest(model, ex.user, ex.answer), abort.signal)
      .then((reply) => {
        done = true;
        const title = cleanTitle(reply);
        if (title && !abort.signal.aborted) opts.current.onTitle(key, title);
      })
      .catch((e: unknown) => {
        if (abort.signal.aborted) return;
        done = true;
        console.warn("[openclaw] auto title failed:", e);
      });
    return () => {
      // Cancelled by a switch: asked again when the conversation is back.
      abort.abort();
      if (!done) askedKeys.delete(key);
    };
  }, [eligible, o.sessionKey]);

  /** The page's own first-line hint for a key (an automatic title may replace it). */
  const noteHint = useCallback((key: string, title: string) => void hints.current.set(key, title), []);
  return { noteHint };
}
