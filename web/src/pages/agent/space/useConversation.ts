// The chat of the active conversation: its messages, sending (straight to the
// gateway, or into the offline queue), the flush of the queue, stop,
// regenerate, edit, drafts and input history. Local keys are the user's and
// organisation's own (see storage.ts).
import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import type { GatewayClient, GatewayStatus } from "../gateway/client";
import { messagesReducer, titleHint, userBefore } from "./messages";
import { enqueue, FLUSH_INTERVAL_MS, flushQueue, newQueued, retryDead, type QueuedMessage } from "./queue";
import type { SpaceStorage } from "./storage";
import { chatBatcher } from "./streamBatch";

export const newUuid = () =>
  typeof crypto !== "undefined" && "randomUUID" in crypto
    ? crypto.randomUUID()
    : `${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;
const rand4 = () => Math.random().toString(36).slice(2, 6).padEnd(4, "0");
const errText = (e: unknown) => (e instanceof Error ? e.message : String(e));
const localIdOf = (q: QueuedMessage) => `user_local_${q.queuedAt}_${q.id.slice(-4)}`;

export const HISTORY_LIMIT = 50;

export interface ConversationOptions {
  client: GatewayClient | null;
  status: GatewayStatus;
  sessionKey: string | null;
  storage: SpaceStorage;
  modelId?: string;
  /** Makes the agent's default conversation active (a send with none active). */
  ensureSession: () => string | null;
  onTitleHint: (sessionKey: string, title: string) => void;
  notify: (text: string) => void;
  /** A change reloads the history (after a checkpoint restore). */
  reloadToken?: number;
}

export function useConversation(o: ConversationOptions) {
  const { client, status, sessionKey, storage, reloadToken } = o;
  const [messages, dispatch] = useReducer(messagesReducer, []);
  const [queue, setQueue] = useState<QueuedMessage[]>([]);
  const [dead, setDead] = useState<QueuedMessage[]>([]);
  const [input, setInputState] = useState("");
  const [sending, setSending] = useState(false);
  const flushing = useRef(false);
  const titled = useRef(new Set<string>());
  const historyPos = useRef<{ index: number; saved: string } | null>(null);
  const opts = useRef(o);
  opts.current = o;

  // Switching conversations: a clean list, and the conversation's own queue and draft.
  useEffect(() => {
    dispatch({ type: "clear" });
    if (!sessionKey) {
      setQueue([]);
      setDead([]);
      return;
    }
    const q = storage.readJson<QueuedMessage[]>(storage.key("queue", sessionKey), []);
    setQueue(q);
    setDead(storage.readJson<QueuedMessage[]>(storage.key("dead-letter", sessionKey), []));
    for (const item of q)
      dispatch({
        type: "local-user",
        message: { id: localIdOf(item), role: "user", content: item.message, queued: true },
      });
    setInputState(storage.readText(storage.key("draft", sessionKey)));
    historyPos.current = null;
  }, [sessionKey, storage]);

  const saveQueue = useCallback(
    (key: string, q: QueuedMessage[], d: QueuedMessage[]) => {
      storage.writeJson(storage.key("queue", key), q);
      storage.writeJson(storage.key("dead-letter", key), d);
      if (key === opts.current.sessionKey) {
        setQueue(q);
        setDead(d);
      }
    },
    [storage],
  );

  const setInput = useCallback(
    (text: string) => {
      setInputState(text);
      historyPos.current = null;
      const key = opts.current.sessionKey;
      if (key) storage.writeText(storage.key("draft", key), text);
    },
    [storage],
  );

  const pushHistory = useCallback(
    (key: string, text: string) => {
      const k = storage.key("input-history", key);
      const list = storage.readJson<string[]>(k, []);
      const t = text.trim();
      if (list[0] !== t) storage.writeJson(k, [t, ...list].slice(0, HISTORY_LIMIT));
    },
    [storage],
  );

  // History and edits whenever the gateway (re)opens; streamed events of the active key.
  useEffect(() => {
    if (!client || !sessionKey) return;
    const offConnect = client.onConnect(() => {
      void Promise.all([
        client.call<{ messages?: unknown }>("chat.history", { sessionKey, limit: 200 }),
        client
          .call<{ edits?: { messageId: string; content: string }[] }>("chat.message-edits.list", { sessionKey })
          .catch(() => ({ edits: [] })),
      ])
        .then(([h, e]) => {
          const edits: Record<string, string> = {};
          for (const x of e?.edits ?? []) if (typeof x?.messageId === "string") edits[x.messageId] = String(x.content);
          dispatch({ type: "history", raw: h?.messages, edits });
        })
        .catch(() => undefined);
    });
    const chat = chatBatcher(sessionKey, dispatch);
    const offChat = client.subscribe("chat", chat.handle);
    const offEdited = client.subscribe("message.edited", (p) => {
      const e = p as { sessionKey?: string; messageId?: string; content?: string; newContent?: string };
      const content = e.newContent ?? e.content;
      if (e.sessionKey === sessionKey && e.messageId && typeof content === "string")
        dispatch({ type: "edit", id: e.messageId, content });
    });
    return () => {
      offConnect();
      offChat();
      chat.cancel();
      offEdited();
    };
  }, [client, sessionKey, reloadToken]);

  const flush = useCallback(async () => {
    const key = opts.current.sessionKey;
    const c = opts.current.client;
    if (!key || !c || c.status !== "open" || flushing.current) return;
    const q = storage.readJson<QueuedMessage[]>(storage.key("queue", key), []);
    if (q.length === 0) return;
    flushing.current = true;
    try {
      const d = storage.readJson<QueuedMessage[]>(storage.key("dead-letter", key), []);
      const r = await flushQueue(
        q,
        d,
        (m) =>
          c.call("chat.send", {
            sessionKey: m.sessionKey,
            message: m.message,
            deliver: false,
            idempotencyKey: m.idempotencyKey,
          }),
        Date.now,
      );
      saveQueue(key, r.queue, r.dead);
      if (key === opts.current.sessionKey) dispatch({ type: "sent", ids: r.sent.map(localIdOf) });
    } finally {
      flushing.current = false;
    }
  }, [storage, saveQueue]);

  useEffect(() => {
    if (status === "open") void flush();
  }, [status, sessionKey, flush]);
  useEffect(() => {
    if (!sessionKey) return;
    const t = setInterval(() => void flush(), FLUSH_INTERVAL_MS);
    return () => clearInterval(t);
  }, [sessionKey, flush]);

  /** Sends the text (with the upload tokens of its attachments); false when it stays in the input. */
  const sendText = useCallback(
    async (raw: string, attachments: readonly string[] = []): Promise<boolean> => {
      const text = raw.trim();
      if (!text || sending) return false;
      const c = opts.current.client;
      if (!c || c.status !== "open") {
        // Queued while offline: a conversation is needed to queue under.
        const key = opts.current.sessionKey ?? opts.current.ensureSession();
        if (!key) return false;
        const q = storage.readJson<QueuedMessage[]>(storage.key("queue", key), []);
        const item = newQueued(key, text, newUuid(), Date.now());
        const next = enqueue(q, item);
        if (!next) {
          opts.current.notify("离线队列已满(50 条),请稍后再发");
          return false;
        }
        saveQueue(key, next, storage.readJson(storage.key("dead-letter", key), []));
        if (key === opts.current.sessionKey)
          dispatch({ type: "local-user", message: { id: localIdOf(item), role: "user", content: text, queued: true } });
        pushHistory(key, text);
        storage.writeText(storage.key("draft", key), "");
        setInputState("");
        return true;
      }
      const key = opts.current.sessionKey ?? opts.current.ensureSession();
      if (!key) return false;
      const runId = newUuid();
      const localId = `user_local_${Date.now()}_${rand4()}`;
      setInputState("");
      storage.writeText(storage.key("draft", key), "");
      pushHistory(key, text);
      dispatch({ type: "local-user", message: { id: localId, role: "user", content: text } });
      dispatch({ type: "placeholder", runId, now: Date.now(), modelId: opts.current.modelId });
      setSending(true);
      try {
        await c.call("chat.send", {
          sessionKey: key,
          message: text,
          deliver: false,
          idempotencyKey: runId,
          ...(attachments.length ? { attachments: [...attachments] } : {}),
        });
        if (!titled.current.has(key)) {
          titled.current.add(key);
          const hint = titleHint(text);
          if (hint) opts.current.onTitleHint(key, hint);
        }
        return true;
      } catch (e) {
        dispatch({ type: "remove", ids: [localId, `m_${runId}`] });
        setInputState(text);
        const msg = errText(e);
        if (/no longer exists in configuration|unknown agent/i.test(msg))
          opts.current.notify("当前会话引用的 Agent 已不可用,已自动清理 — 请重新发送以新建会话。");
        else opts.current.notify(`发送失败: ${msg.slice(0, 120)}`);
        return false;
      } finally {
        setSending(false);
      }
    },
    [sending, storage, saveQueue, pushHistory],
  );

  const stop = useCallback(() => {
    const key = opts.current.sessionKey;
    if (key) opts.current.client?.call("chat.abort", { sessionKey: key }).catch((e: unknown) => console.warn(e));
  }, []);

  const regenerate = useCallback(
    async (assistantId: string) => {
      const key = opts.current.sessionKey;
      const c = opts.current.client;
      const user = userBefore(messages, assistantId);
      if (!user) return opts.current.notify("找不到对应的用户消息");
      if (!key || !c) return;
      const runId = newUuid();
      dispatch({ type: "placeholder", runId, now: Date.now(), modelId: opts.current.modelId });
      try {
        await c.call("chat.send", { sessionKey: key, message: user.content, deliver: false, idempotencyKey: runId });
      } catch (e) {
        dispatch({ type: "remove", ids: [`m_${runId}`] });
        opts.current.notify(`重新生成失败: ${errText(e).slice(0, 100)}`);
      }
    },
    [messages],
  );

  const edit = useCallback(
    async (id: string, content: string, resend: boolean) => {
      const key = opts.current.sessionKey;
      const c = opts.current.client;
      const old = messages.find((m) => m.id === id);
      if (!key || !c || !old) return false;
      dispatch({ type: "edit", id, content });
      const params = { sessionKey: key, messageId: id, newContent: content };
      try {
        if (resend) {
          const runId = newUuid();
          dispatch({ type: "placeholder", runId, now: Date.now(), modelId: opts.current.modelId });
          try {
            await c.call("chat.send", { sessionKey: key, message: content, deliver: false, idempotencyKey: runId });
          } catch (e) {
            dispatch({ type: "remove", ids: [`m_${runId}`] });
            throw e;
          }
          await c
            .call("chat.edit-message-persist", params)
            .catch(() => c.call("chat.edit-message", params))
            .catch(() => undefined);
        } else {
          await c.call("chat.edit-message-persist", params).catch(() => c.call("chat.edit-message", params));
        }
      } catch (e) {
        dispatch({ type: "edit", id, content: old.content });
        opts.current.notify(`编辑失败: ${errText(e).slice(0, 100)}`);
        return false;
      }
      return true;
    },
    [messages],
  );

  /** Puts an earlier version of a message back (sent with `chat.edit-message`); a failure keeps the current text. */
  const restoreVersion = useCallback(
    async (id: string, content: string) => {
      const key = opts.current.sessionKey;
      const c = opts.current.client;
      const old = messages.find((m) => m.id === id);
      if (!key || !c || !old) return false;
      dispatch({ type: "edit", id, content });
      try {
        await c.call("chat.edit-message", { sessionKey: key, messageId: id, newContent: content });
        return true;
      } catch (e) {
        dispatch({ type: "edit", id, content: old.content });
        opts.current.notify(`恢复版本失败: ${errText(e).slice(0, 100)}`);
        return false;
      }
    },
    [messages],
  );

  const historyStep = useCallback(
    (dir: "up" | "down"): boolean => {
      const key = opts.current.sessionKey;
      if (!key) return false;
      const list = storage.readJson<string[]>(storage.key("input-history", key), []);
      const pos = historyPos.current;
      if (dir === "up") {
        if (!pos && input !== "" && input !== list[0]) return false;
        const index = (pos?.index ?? -1) + 1;
        if (index >= list.length) return false;
        historyPos.current = { index, saved: pos?.saved ?? input };
        setInputState(list[index]!);
        return true;
      }
      if (!pos) return false;
      const index = pos.index - 1;
      if (index < 0) {
        historyPos.current = null;
        setInputState(pos.saved);
      } else {
        historyPos.current = { index, saved: pos.saved };
        setInputState(list[index]!);
      }
      return true;
    },
    [input, storage],
  );

  const retry = useCallback(
    (id: string) => {
      const key = opts.current.sessionKey;
      if (!key) return;
      const r = retryDead(queue, dead, id);
      if (!r) return opts.current.notify("离线队列已满(50 条),无法重试");
      saveQueue(key, r.queue, r.dead);
      void flush();
    },
    [queue, dead, saveQueue, flush],
  );
  const discard = useCallback(
    (id?: string) => {
      const key = opts.current.sessionKey;
      if (key) saveQueue(key, queue, id ? dead.filter((d) => d.id !== id) : []);
    },
    [queue, dead, saveQueue],
  );

  const addSystem = useCallback(
    (content: string) => dispatch({ type: "system", id: `sys_${Date.now()}_${rand4()}`, content }),
    [],
  );
  const clear = useCallback(() => dispatch({ type: "clear" }), []);
  /** Shows the streamed answer of a run the page started another way (a steer). */
  const addPlaceholder = useCallback(
    (runId: string) => dispatch({ type: "placeholder", runId, now: Date.now(), modelId: opts.current.modelId }),
    [],
  );
  const endRun = useCallback((runId: string, error?: string) => dispatch({ type: "run-end", runId, error }), []);
  const streaming = useMemo(() => messages.some((m) => m.role === "assistant" && m.streaming), [messages]);

  return {
    messages,
    queue,
    dead,
    input,
    setInput,
    sending,
    streaming,
    sendText,
    stop,
    regenerate,
    edit,
    restoreVersion,
    historyStep,
    retry,
    discard,
    addSystem,
    clear,
    addPlaceholder,
    endRun,
  };
}
