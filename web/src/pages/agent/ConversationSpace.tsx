// The conversation space: top bar with the views, the chat (conversations
// sidebar, pickers, tools row, messages, input with the offline queue) and the
// market views. Talks to the runtime's gateway through the client of
// gateway/; keeps the user's local state under keys of the user and
// organisation.
import { Chip } from "@heroui/react";
import {
  Download,
  Loader2,
  Menu,
  MessageSquarePlus,
  Paperclip,
  Pencil,
  Pin,
  RefreshCw,
  Search,
  Send,
  Square,
} from "lucide-react";
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { Virtuoso } from "react-virtuoso";
import { toast } from "sonner";
import { marketClient } from "../../api/agent";
import type { GatewayEndpoint, GatewayStatus } from "./gateway/client";
import { defaultModel } from "./gateway/userConfig";
import { useGateway } from "./gateway/useGateway";
import { useOpenclawHostBridge, useOpenclawHostContext } from "./host";
import { mainSessionKey } from "./space-logic";
import { AgentStoreView, ConnectorView, CronView, SkillStoreView, type CronJob, type MarketEnv } from "./space/Market";
import { exportMarkdown, hiddenNote, searchMessages, viewEntries, type ChatMessage } from "./space/messages";
import { scopePrefix, spaceStorage, tokenSubject } from "./space/storage";
import { t } from "./space/texts";
import { AgentBanners, ToolGroup } from "./space/ToolCards";
import { RUNTIME_VIEW_KEYS, RUNTIME_VIEWS, RuntimeViewPane, jobActions, type RuntimeView } from "./space/runtimeViews";
import { mergeTools } from "./space/toolStream";
import { useAgentStream } from "./space/useAgentStream";
import { newUuid, useConversation } from "./space/useConversation";
import { CommandMenu } from "./space/CommandMenu";
import { CommandPalette } from "./space/CommandPalette";
import { matchCommands, type ThinkLevel } from "./space/commands";
import { paletteItems } from "./space/palette";
import { runCommand } from "./space/runCommand";
import { useCommands } from "./space/useCommands";
import { FeedbackButtons, PinButton, type FeedbackEnv } from "./space/MessageExtras";
import { pinnedMessages, pinsKey, readPins, togglePin } from "./space/pins";
import { SessionRow } from "./space/SessionRow";
import { SoulPicker } from "./space/SoulPicker";
import { ConversationPicker } from "./space/ConversationPicker";
import { CompactionDivider } from "./space/CompactionDivider";
import { useInputSync } from "./space/useInputSync";
import { uploadedTokens } from "./space/attachments";
import { AttachmentTray, MentionMenu } from "./space/InputExtras";
import { insertAt, insertMention, mentionCandidates, mentionQuery } from "./space/mentions";
import { droppedText } from "./space/storage";
import { useAttachments } from "./space/useAttachments";
import { useAutoTitle } from "./space/useAutoTitle";
import { clickRail, readRail, type SidebarPanel } from "./space/sidebar";
import { FilesPanel, SidebarRail, SkillsPanel } from "./space/SidebarPanels";
import { olderVersions, readVersions, withVersion, type EditVersions } from "./space/editHistory";
import { VersionList, VersionsButton } from "./space/EditVersions";
import { sideResultOf, type SideResult } from "./space/sideResult";
import { SideResultPanel } from "./space/SideResult";

const Markdown = lazy(() => import("./space/markdown/Markdown"));

const STATUS_TEXT: Record<GatewayStatus, { label: string; color: "success" | "warning" | "default" | "danger" }> = {
  open: { label: "已连接", color: "success" },
  connecting: { label: "连接中", color: "default" },
  reconnecting: { label: "重连中", color: "warning" },
  closed: { label: "未连接", color: "default" },
  error: { label: "连接错误", color: "danger" },
};

type View = "chat" | "skills" | "employees" | "cron" | "connectors" | RuntimeView;
const VIEWS: View[] = ["chat", "skills", "employees", "cron", "connectors", ...RUNTIME_VIEWS];
const VIEW_KEYS: Record<View, string> = {
  chat: "tabs.chat",
  skills: "tabs.skillStore",
  employees: "tabs.employees",
  cron: "tabs.cron",
  connectors: "tabs.connectors",
  ...RUNTIME_VIEW_KEYS,
};

interface SessionRef {
  sessionKey: string;
  title: string;
  updatedAt: number;
  pinned: boolean;
}

const readLocal = (): Storage | null => {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
};
const readSession = (): Storage | null => {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
};

function displayTitle(ref: { sessionKey: string; title: string }): string {
  if (ref.title.trim()) return ref.title;
  if (ref.sessionKey.endsWith(":main")) return "新对话";
  const last = ref.sessionKey.split(/[:-]/).pop() ?? "";
  return `未命名 · #${last.slice(-6)}`;
}

function quotaBanner(q: Record<string, number> | null): { level: "critical" | "warning"; text: string } | null {
  if (!q) return null;
  const pct = (used?: number, limit?: number) => (limit ? Math.min(1.5, (used ?? 0) / limit) : 0);
  const user = pct(q.perUserDailyUsed, q.perUserDailyLimit);
  const ent = pct(q.dailyTokenUsed, q.dailyTokenLimit);
  const fmt = (p: number) => `${Math.round(p * 100)}%`;
  if (user >= 0.95 || ent >= 0.95) {
    const share = user >= 0.95 ? ` ${fmt(user)}(个人配额)` : ` ${fmt(ent)}(企业总额)`;
    const left = Math.max(0, (q.resetAt ?? 0) - Date.now());
    const h = Math.floor(left / 3_600_000);
    const m = Math.floor((left % 3_600_000) / 60_000);
    return { level: "critical", text: `今日 LLM 用量已达${share} · ${h >= 1 ? `${h}h ${m}m 后重置` : `${m}m 后重置`}` };
  }
  if (user >= 0.8 || ent >= 0.8)
    return { level: "warning", text: `今日 LLM 用量 ${fmt(Math.max(user, ent))},接近上限` };
  return null;
}

export function ConversationSpace({ endpoint }: { endpoint: GatewayEndpoint }) {
  const host = useOpenclawHostContext();
  const bridge = useOpenclawHostBridge();
  const { client, status, userConfig, refreshUserConfig } = useGateway(endpoint, {
    jwt: () => host.authTokens()?.accessToken,
    invoke: bridge.invoke,
  });
  const slot = (name: string, fallback: string) => host.themeClasses[name] ?? fallback;
  const tokens = host.authTokens();
  const prefix = scopePrefix(tokenSubject(tokens?.accessToken), tokens?.orgId);
  const storage = useMemo(() => spaceStorage(readLocal(), prefix), [prefix]);
  const local = useMemo(() => spaceStorage(readLocal(), ""), []);
  const windowStore = useMemo(() => spaceStorage(readSession(), prefix), [prefix]);

  const [view, setView] = useState<View>("chat");
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [rail, setRail] = useState(() =>
    readRail(local.readText("openclaw.sidebar.activePanel"), local.readText("openclaw.sidebar.collapsed")),
  );
  const clickPanel = (panel: SidebarPanel) => {
    const next = clickRail(rail, panel);
    setRail(next);
    local.writeText("openclaw.sidebar.activePanel", next.panel);
    local.writeText("openclaw.sidebar.collapsed", next.collapsed ? "1" : "0");
  };
  const [filesRoot, setFilesRoot] = useState(() => local.readText("openclaw.sidebar.filesRoot"));
  const changeFilesRoot = (root: string) => {
    setFilesRoot(root);
    local.writeText("openclaw.sidebar.filesRoot", root);
  };
  const [agentId, setAgentId] = useState<string | null>(() => local.readText("openclaw:active-agent") || null);
  const [modelId, setModelId] = useState<string | null>(() => local.readText("openclaw:active-model") || null);
  const [sessionKey, setSessionKey] = useState<string | null>(null);
  const [sessions, setSessions] = useState<SessionRef[]>([]);
  const [pinned, setPinned] = useState<string[]>(() => local.readJson<string[]>("openclaw:pinned-sessions", []));
  const [showTools, setShowTools] = useState(() => local.readText("openclaw:show-tool-calls") !== "false");
  const [searchOpen, setSearchOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<{ id: string; text: string } | null>(null);
  const [versionsOf, setVersionsOf] = useState<string | null>(null);
  const [sideResult, setSideResult] = useState<SideResult | null>(null);
  const [quota, setQuota] = useState<Record<string, number> | null>(null);
  const [shutdown, setShutdown] = useState<string | null>(null);
  const [update, setUpdate] = useState<string | null>(null);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const [think, setThink] = useState<ThinkLevel>(
    () => (local.readText("openclaw:think") || local.readText("openclaw:default-think") || "medium") as ThinkLevel,
  );
  const [focusMode, setFocusMode] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [menuIndex, setMenuIndex] = useState(0);
  const [soulId, setSoulId] = useState<string | null>(() => local.readText("openclaw:active-soul") || null);
  const [pins, setPins] = useState<string[]>([]);
  const [reloadToken, setReloadToken] = useState(0);

  const agents = userConfig.agents;
  const agent = agents.find((a) => a.id === agentId) ?? null;
  const model =
    userConfig.models.find((m) => m.id === modelId) ?? defaultModel(userConfig.models, userConfig.roles) ?? null;

  const commands = useCommands(client, agent?.id ?? null);

  // The stored agent when still offered, else the first one.
  useEffect(() => {
    if (!userConfig.loaded) return;
    if (!agentId || !agents.some((a) => a.id === agentId)) setAgentId(agents[0]?.id ?? null);
  }, [userConfig.loaded, agents, agentId]);
  useEffect(() => {
    if (agentId) local.writeText("openclaw:active-agent", agentId);
  }, [agentId, local]);

  // With the gateway open and none active, the agent's default conversation.
  useEffect(() => {
    if (status === "open" && !sessionKey && agent) setSessionKey(mainSessionKey(agent.id));
  }, [status, sessionKey, agent]);

  const titles = useCallback(() => storage.readJson<Record<string, string>>(storage.titlesKey, {}), [storage]);
  const storeTitle = useCallback(
    (key: string, title: string) => {
      const all = titles();
      if (title.trim()) all[key] = title;
      else delete all[key];
      storage.writeJson(storage.titlesKey, all, false);
    },
    [storage, titles],
  );

  const loadSessions = useCallback(() => {
    if (!client) return;
    client
      .call<{ sessions?: Record<string, unknown>[] }>("sessions.list", {})
      .then((r) => {
        const local = titles();
        const refs = (r?.sessions ?? []).flatMap((s): SessionRef[] => {
          const key = typeof s.key === "string" ? s.key : typeof s.sessionKey === "string" ? s.sessionKey : "";
          if (!key) return [];
          const label = typeof s.label === "string" ? s.label.trim() : "";
          const title = label || (typeof s.title === "string" ? s.title : "") || local[key] || "";
          const at = typeof s.updatedAt === "number" ? s.updatedAt : Date.parse(String(s.updatedAt ?? "")) || 0;
          return [{ sessionKey: key, title, updatedAt: at, pinned: false }];
        });
        setSessions(refs);
      })
      .catch(() => setSessions([]));
  }, [client, titles]);
  useEffect(() => {
    if (!client) return;
    const off = client.onConnect(loadSessions);
    const offChanged = client.subscribe("sessions.changed", loadSessions);
    return () => {
      off();
      offChanged();
    };
  }, [client, loadSessions]);

  const sortedSessions = useMemo(() => {
    const list = sessions.map((s) => ({ ...s, pinned: pinned.includes(s.sessionKey) }));
    if (sessionKey && !list.some((s) => s.sessionKey === sessionKey))
      list.unshift({
        sessionKey,
        title: titles()[sessionKey] ?? "",
        updatedAt: Date.now(),
        pinned: pinned.includes(sessionKey),
      });
    return list.sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updatedAt - a.updatedAt);
  }, [sessions, pinned, sessionKey, titles]);

  const ensureSession = useCallback(() => {
    if (sessionKey) return sessionKey;
    if (!agent) {
      toast.error("未授权任何 Agent,无法发送消息。请联系主管申请 Agent 权限。");
      return null;
    }
    const key = mainSessionKey(agent.id);
    setSessionKey(key);
    if (model && client?.status === "open")
      client.call("sessions.patch", { key, model: model.id }).catch(() => undefined);
    return key;
  }, [sessionKey, agent, model, client]);

  const conv = useConversation({
    client,
    status,
    sessionKey,
    storage,
    ...(model ? { modelId: model.id } : {}),
    ensureSession,
    notify: (text) => toast.error(text),
    reloadToken,
    onTitleHint: (key, title) => {
      if (titles()[key]) return;
      autoTitle.noteHint(key, title);
      storeTitle(key, title);
      window.dispatchEvent(new CustomEvent("openclaw:conversation-title-hint", { detail: { sessionKey: key, title } }));
      setSessions((list) => list.map((s) => (s.sessionKey === key && !s.title ? { ...s, title } : s)));
      client?.call("sessions.patch", { key, label: title }).catch((e: unknown) => console.warn(e));
    },
  });

  const menu = useMemo(() => matchCommands(commands, conv.input), [commands, conv.input]);
  const attachments = useAttachments(client);
  const fileInput = useRef<HTMLInputElement>(null);
  const [cursor, setCursor] = useState(0);
  const [mentionIndex, setMentionIndex] = useState(0);
  const [mentionClosed, setMentionClosed] = useState(false);
  const mentionText = mentionQuery(conv.input, cursor);
  const mentions = useMemo(
    () => (mentionText === null || mentionClosed ? [] : mentionCandidates(agents, userConfig.skills, mentionText)),
    [mentionText, mentionClosed, agents, userConfig.skills],
  );
  useEffect(() => setMentionIndex(0), [mentionText]);
  const setInputText = conv.setInput;
  useInputSync(inputRef, conv.input, sessionKey ? storage.key("draft", sessionKey) : null, setInputText);
  /** Puts text at the input's cursor (window event, dropped text). */
  const insertText = useCallback(
    (text: string) => {
      const el = inputRef.current;
      const value = el?.value ?? "";
      const r = insertAt(value, el?.selectionStart ?? value.length, el?.selectionEnd ?? value.length, text);
      setInputText(r.text);
      setCursor(r.cursor);
      setTimeout(() => {
        inputRef.current?.focus();
        inputRef.current?.setSelectionRange(r.cursor, r.cursor);
      }, 0);
    },
    [setInputText],
  );
  /** A skill picked in the sidebar starts its command in the input. */
  const startSkill = (id: string) => {
    const text = `/skill ${id} `;
    conv.setInput(text);
    setCursor(text.length);
    setTimeout(() => {
      inputRef.current?.focus();
      inputRef.current?.setSelectionRange(text.length, text.length);
    }, 0);
  };
  const pickMention = (id: string) => {
    const r = insertMention(conv.input, cursor, id);
    conv.setInput(r.text);
    setCursor(r.cursor);
    setTimeout(() => inputRef.current?.setSelectionRange(r.cursor, r.cursor), 0);
  };

  // Titles: rename, and the automatic one once the first exchange is complete.
  const setTitle = useCallback(
    (key: string, title: string) => {
      storeTitle(key, title);
      setSessions((list) => list.map((s) => (s.sessionKey === key ? { ...s, title } : s)));
      client?.call("sessions.patch", { key, label: title }).catch((e: unknown) => console.warn(e));
    },
    [client, storeTitle],
  );
  const autoTitle = useAutoTitle({
    sessionKey,
    messages: conv.messages,
    title: sortedSessions.find((s) => s.sessionKey === sessionKey)?.title ?? "",
    modelId: model?.id ?? null,
    platform: host.coreBaseUrl,
    credentials: () => {
      const c = host.authTokens();
      return { accessToken: c?.accessToken, orgId: c?.orgId ?? null };
    },
    onTitle: setTitle,
  });

  // Versions of edited messages (window storage), to go back to an earlier one.
  const [versions, setVersions] = useState<EditVersions>({});
  useEffect(() => {
    setVersionsOf(null);
    setVersions(sessionKey ? readVersions(windowStore.readJson(windowStore.key("edit", sessionKey), {})) : {});
  }, [sessionKey, windowStore]);
  const recordVersion = (id: string, previous: string, next: string) => {
    if (!sessionKey) return;
    const all = withVersion(versions, id, previous, next);
    setVersions(all);
    windowStore.writeJson(windowStore.key("edit", sessionKey), all, false);
  };
  const saveEdit = async (m: ChatMessage, text: string, resend: boolean) => {
    setEditing(null);
    if (await conv.edit(m.id, text, resend)) recordVersion(m.id, m.content, text);
  };
  const restoreVersion = async (m: ChatMessage, text: string) => {
    setVersionsOf(null);
    if (await conv.restoreVersion(m.id, text)) recordVersion(m.id, m.content, text);
  };

  // Pinned messages of the conversation (window storage).
  useEffect(() => setPins(sessionKey ? readPins(windowStore, sessionKey) : []), [sessionKey, windowStore]);
  const togglePinned = (id: string) => {
    if (!sessionKey) return;
    const next = togglePin(pins, id);
    setPins(next);
    windowStore.writeJson(pinsKey(windowStore, sessionKey), next);
  };
  const pinnedMsgs = useMemo(() => pinnedMessages(conv.messages, pins), [conv.messages, pins]);
  const feedbackEnv: FeedbackEnv = {
    client,
    sessionKey,
    success: (text) => toast.success(text),
    error: (text) => toast.error(text),
  };
  useEffect(() => setMenuIndex(0), [menu.length]);
  const agentStream = useAgentStream(client, sessionKey, conv.endRun);
  const toolsOf = (m: ChatMessage) =>
    mergeTools(
      m.tools,
      agentStream.tools.filter((x) => m.runId && x.runId === m.runId),
    );
  // Tool calls of runs with no answer in the list (started elsewhere).
  const strayTools = agentStream.tools.filter((x) => !conv.messages.some((m) => m.runId === x.runId));

  // Banners and quota.
  useEffect(() => {
    if (!client) return;
    const readQuota = () =>
      client
        .call<Record<string, number>>("quota.me", {})
        .then((q) => setQuota(q ?? null))
        .catch(() => undefined);
    const off = client.onConnect(() => void readQuota());
    const timer = setInterval(() => client.status === "open" && void readQuota(), 60_000);
    const offShutdown = client.subscribe("shutdown", (p) => {
      const reason = (p as { reason?: unknown })?.reason;
      setShutdown(`服务端已关闭${typeof reason === "string" && reason ? `(${reason})` : ""},请稍后重连`);
    });
    const offUpdate = client.subscribe("update.available", (p) => {
      const v = (p as { updateAvailable?: { version?: unknown } })?.updateAvailable?.version;
      if (typeof v === "string") setUpdate(`发现新版本 ${v},重启 launcher 即可升级`);
    });
    return () => {
      off();
      clearInterval(timer);
      offShutdown();
      offUpdate();
    };
  }, [client]);

  // Window events of the market views.
  const setInput = conv.setInput;
  useEffect(() => {
    const fill = (e: Event) => {
      const text = (e as CustomEvent<{ text?: unknown }>).detail?.text;
      if (typeof text !== "string") return;
      setView("chat");
      setInput(text);
      setTimeout(() => inputRef.current?.focus(), 0);
    };
    const added = (e: Event) => {
      const id = (e as CustomEvent<{ agentId?: unknown }>).detail?.agentId;
      setTimeout(() => {
        void refreshUserConfig().then(() => {
          setView("chat");
          setSessionKey(null);
          if (typeof id === "string") setAgentId(id);
        });
      }, 1500);
    };
    const installed = () => setTimeout(() => void refreshUserConfig(), 1200);
    const insert = (e: Event) => {
      const text = (e as CustomEvent<{ text?: unknown }>).detail?.text;
      if (typeof text !== "string") return;
      setView("chat");
      insertText(text);
    };
    window.addEventListener("openclaw:insert-input", insert);
    window.addEventListener("openclaw:fill-input", fill);
    window.addEventListener("openclaw:agent-added", added);
    window.addEventListener("openclaw:skill-installed", installed);
    return () => {
      window.removeEventListener("openclaw:insert-input", insert);
      window.removeEventListener("openclaw:fill-input", fill);
      window.removeEventListener("openclaw:agent-added", added);
      window.removeEventListener("openclaw:skill-installed", installed);
    };
  }, [setInput, refreshUserConfig, insertText]);

  const marketEnv: MarketEnv = useMemo(
    () => ({
      market: marketClient(host.coreBaseUrl, () => {
        const c = host.authTokens();
        return { accessToken: c?.accessToken, orgId: c?.orgId ?? null };
      }),
      invoke: bridge.invoke,
      toast: { success: (s) => toast.success(s), error: (s) => toast.error(s), info: (s) => toast(s) },
      root: host.coreBaseUrl,
    }),
    [host, bridge],
  );

  const listJobs = useCallback(async () => {
    if (!client) return [];
    const r = await client.call<{ jobs?: CronJob[] }>("cron.list", {});
    return Array.isArray(r?.jobs) ? r.jobs : [];
  }, [client]);

  const exportNow = () => {
    const title = sortedSessions.find((s) => s.sessionKey === sessionKey)?.title ?? "";
    const md = exportMarkdown(
      title,
      sessionKey ?? "",
      conv.messages,
      conv.messages.flatMap((m) => (m.role === "assistant" ? toolsOf(m) : [])).concat(strayTools),
    );
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([md], { type: "text/markdown" }));
    a.download = `openclaw-${sessionKey ?? "session"}.md`;
    a.click();
    URL.revokeObjectURL(a.href);
  };

  const newConversation = () => {
    if (!agent) return;
    setSessionKey(`agent:${agent.id.toLowerCase()}:direct:${newUuid()}`);
  };

  const commandEnv = {
    commands,
    client,
    status,
    sessionKey,
    agent,
    agents,
    models: userConfig.models,
    model,
    skills: userConfig.skills,
    think,
    streaming: conv.streaming,
    note: conv.addSystem,
    setModel: (id: string) => {
      setModelId(id);
      local.writeText("openclaw:active-model", id);
    },
    setThink: (level: ThinkLevel) => {
      setThink(level);
      local.writeText("openclaw:think", level);
    },
    newConversation,
    clearView: conv.clear,
    stop: conv.stop,
    exportNow,
    setFocus: setFocusMode,
    openView: (v: string) => setView(v as View),
    placeholder: conv.addPlaceholder,
  };
  const runCommandText = (text: string) => runCommand(text, commandEnv);

  const send = async () => {
    const text = conv.input.trim();
    if (!text) return;
    if (text.startsWith("/") && runCommandText(text)) {
      conv.setInput("");
      return;
    }
    const open = client?.status === "open";
    const sent = await conv.sendText(text, open ? uploadedTokens(attachments.list) : []);
    if (sent && open) attachments.clear();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.nativeEvent.isComposing) return;
    if (mentions.length > 0) {
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        setMentionIndex((i) => (i + (e.key === "ArrowDown" ? 1 : mentions.length - 1)) % mentions.length);
        return;
      }
      if (e.key === "Enter" || e.key === "Tab") {
        e.preventDefault();
        pickMention(mentions[mentionIndex]?.id ?? mentions[0]!.id);
        return;
      }
      if (e.key === "Escape") {
        e.preventDefault();
        setMentionClosed(true);
        return;
      }
    }
    if (menu.length > 0 && (e.key === "Tab" || e.key === "ArrowDown" || e.key === "ArrowUp")) {
      e.preventDefault();
      if (e.key === "Tab") conv.setInput(`${menu[menuIndex]?.name ?? menu[0]!.name} `);
      else setMenuIndex((i) => (i + (e.key === "ArrowDown" ? 1 : menu.length - 1)) % menu.length);
      return;
    }
    if (e.key === "Enter" && !e.shiftKey) {
      e.preventDefault();
      void send();
    } else if (e.key === "ArrowUp" && conv.historyStep("up")) e.preventDefault();
    else if (e.key === "ArrowDown" && conv.historyStep("down")) e.preventDefault();
  };

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if ((e.metaKey || e.ctrlKey) && e.key.toLowerCase() === "f") {
        e.preventDefault();
        setSearchOpen((o) => !o);
      }
      if ((e.metaKey || e.ctrlKey) && e.key.toLowerCase() === "k") {
        e.preventDefault();
        setPaletteOpen((o) => !o);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // A tool's result beside the conversation opens the side panel; another conversation's is not shown.
  useEffect(() => {
    setSideResult(null);
    if (!client) return;
    return client.subscribe("chat.side_result", (p) => {
      const r = sideResultOf(p, sessionKey);
      if (r) setSideResult(r);
    });
  }, [client, sessionKey]);
  useEffect(() => {
    if (!sideResult) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key === "Escape") setSideResult(null);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [sideResult]);

  const visible = useMemo(() => {
    const list = searchOpen && search ? searchMessages(conv.messages, search) : conv.messages;
    return viewEntries(list);
  }, [conv.messages, search, searchOpen]);

  const pill = STATUS_TEXT[status];
  const banner = quotaBanner(quota);

  const renderMessage = (m: ChatMessage, repeat: number, pinnedCopy = false) => (
    <div
      key={m.id}
      data-pinned-copy={pinnedCopy || undefined}
      className={`group my-2 flex ${m.role === "user" ? "justify-end" : "justify-start"}`}
    >
      <div
        data-role={m.role}
        data-testid="message"
        // A long answer takes the full bubble width: its width then never depends on its (growing) content.
        className={`max-w-[75%] ${m.content.length >= 4000 ? "w-[75%]" : ""} rounded-2xl px-3 py-2 text-sm ${
          m.role === "user"
            ? slot("userBubble", "bg-zinc-700 text-white")
            : m.role === "error"
              ? slot("errorBubble", "bg-red-950 text-red-300")
              : m.role === "system"
                ? "bg-default-100 text-default-500"
                : slot("assistantBubble", "bg-zinc-800 text-zinc-100")
        }`}
      >
        {showTools && m.role === "assistant" ? <ToolGroup tools={toolsOf(m)} /> : null}
        {editing?.id === m.id ? (
          <div className="flex flex-col gap-1">
            <textarea
              aria-label="编辑消息"
              className="rounded p-1 text-default-800"
              value={editing.text}
              onChange={(e) => setEditing({ id: m.id, text: e.target.value })}
            />
            <div className="flex gap-2 text-xs">
              <button type="button" onClick={() => void saveEdit(m, editing.text, false)}>
                保存
              </button>
              <button type="button" onClick={() => void saveEdit(m, editing.text, true)}>
                保存并重发
              </button>
              <button type="button" onClick={() => setEditing(null)}>
                取消
              </button>
            </div>
          </div>
        ) : m.role === "assistant" && m.content ? (
          <Suspense fallback={<span className="whitespace-pre-wrap">{m.content}</span>}>
            <Markdown text={m.content} />
          </Suspense>
        ) : (
          <span className="whitespace-pre-wrap">
            {m.content || (m.streaming ? "…" : "")}
            {m.queued ? " ⏳" : ""}
          </span>
        )}
        {versionsOf === m.id ? (
          <VersionList
            versions={olderVersions(versions, m.id, m.content)}
            onRestore={(text) => void restoreVersion(m, text)}
            onClose={() => setVersionsOf(null)}
          />
        ) : null}
        {m.aborted ? <span className="ml-1 text-xs opacity-60">(已中止)</span> : null}
        {repeat > 1 ? <span className="ml-1 text-xs opacity-60">×{repeat}</span> : null}
        {!m.streaming && editing?.id !== m.id ? (
          <div className="mt-1 hidden flex-wrap gap-2 text-xs opacity-70 group-hover:flex group-focus-within:flex">
            {m.role === "assistant" ? (
              <button type="button" aria-label="重新生成" onClick={() => void conv.regenerate(m.id)}>
                <RefreshCw size={12} />
              </button>
            ) : null}
            {m.role === "user" ? (
              <button type="button" aria-label="编辑" onClick={() => setEditing({ id: m.id, text: m.content })}>
                <Pencil size={12} />
              </button>
            ) : null}
            {m.role === "user" && olderVersions(versions, m.id, m.content).length > 0 ? (
              <VersionsButton
                count={olderVersions(versions, m.id, m.content).length}
                onClick={() => setVersionsOf((o) => (o === m.id ? null : m.id))}
              />
            ) : null}
            {m.role === "user" || m.role === "assistant" ? (
              <PinButton pinned={pins.includes(m.id)} onToggle={() => togglePinned(m.id)} />
            ) : null}
            <FeedbackButtons message={m} env={feedbackEnv} />
          </div>
        ) : null}
      </div>
    </div>
  );

  const renderEntry = (m: ChatMessage, repeat: number) =>
    m.compaction ? <CompactionDivider key={m.id} /> : renderMessage(m, repeat);

  const chat = (
    <div className="flex min-h-0 flex-1">
      <aside
        className={`${sidebarOpen ? "flex" : "hidden"} ${rail.collapsed ? "" : "w-72"} shrink-0 ${focusMode ? "" : "lg:flex"} ${slot("sidebar", "border-r border-zinc-700")}`}
        aria-label="会话列表"
      >
        <SidebarRail state={rail} onClick={clickPanel} />
        {rail.collapsed ? null : rail.panel === "skills" ? (
          <SkillsPanel client={client} skills={userConfig.skills} onUse={startSkill} />
        ) : rail.panel === "files" ? (
          <FilesPanel client={client} agentId={agent?.id ?? null} root={filesRoot} onRoot={changeFilesRoot} />
        ) : (
          <div className="flex min-w-0 flex-1 flex-col">
            <button
              type="button"
              className="m-2 flex items-center gap-2 rounded-lg border border-default-200 px-3 py-2 text-sm disabled:opacity-50"
              disabled={!agent}
              title={agent ? "" : "需先授权一个 Agent"}
              onClick={newConversation}
            >
              <MessageSquarePlus size={14} /> 新对话
            </button>
            <ul className="flex-1 overflow-y-auto">
              {sortedSessions.map((s) => (
                <SessionRow
                  key={s.sessionKey}
                  sessionKey={s.sessionKey}
                  title={displayTitle(s)}
                  active={s.sessionKey === sessionKey}
                  pinned={s.pinned}
                  client={client}
                  onOpen={() => setSessionKey(s.sessionKey)}
                  onRename={(title) => setTitle(s.sessionKey, title)}
                  onTogglePin={() => {
                    const next = s.pinned ? pinned.filter((k) => k !== s.sessionKey) : [...pinned, s.sessionKey];
                    setPinned(next);
                    local.writeJson("openclaw:pinned-sessions", next, false);
                  }}
                  onDelete={() => {
                    if (!window.confirm("删除该会话?")) return;
                    client
                      ?.call("sessions.delete", { key: s.sessionKey })
                      .then(() => {
                        storeTitle(s.sessionKey, "");
                        if (s.sessionKey === sessionKey) setSessionKey(null);
                        loadSessions();
                      })
                      .catch((e: unknown) => toast.error(`删除失败: ${e instanceof Error ? e.message : String(e)}`));
                  }}
                  onBranched={(key) => {
                    loadSessions();
                    setSessionKey(key);
                  }}
                  onRestored={() => {
                    if (s.sessionKey === sessionKey) setReloadToken((n) => n + 1);
                    else setSessionKey(s.sessionKey);
                  }}
                  notify={(text) => toast.error(text)}
                />
              ))}
            </ul>
            <div className="border-t border-default-200 p-2 text-xs text-default-500">
              技能:
              {userConfig.skills
                .filter((s) => s.enabled)
                .map((s) => s.name)
                .join("、") || "—"}
            </div>
          </div>
        )}
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex flex-wrap items-center gap-2 px-4 py-2">
          <select
            aria-label="Agent"
            className="rounded border border-default-200 px-2 py-1 text-sm"
            value={agent?.id ?? ""}
            onChange={(e) => {
              setAgentId(e.target.value);
              setSessionKey(null);
            }}
          >
            {agents.map((a) => (
              <option key={a.id} value={a.id}>
                {String(a.name ?? a.id)}
              </option>
            ))}
          </select>
          <SoulPicker
            souls={userConfig.souls}
            value={soulId}
            onChange={(id) => {
              setSoulId(id);
              if (id) local.writeText("openclaw:active-soul", id);
              else local.writeText("openclaw:active-soul", "");
              if (sessionKey)
                client
                  ?.call("sessions.patch", { key: sessionKey, soulId: id })
                  .catch((err: unknown) =>
                    toast.error(`切换 Soul 失败: ${String(err instanceof Error ? err.message : err).slice(0, 100)}`),
                  );
            }}
          />
          <select
            aria-label="Model"
            className="rounded border border-default-200 px-2 py-1 text-sm"
            value={model?.id ?? ""}
            onChange={(e) => {
              const id = e.target.value;
              setModelId(id);
              local.writeText("openclaw:active-model", id);
              if (sessionKey)
                client
                  ?.call("sessions.patch", { key: sessionKey, model: id })
                  .catch((err: unknown) =>
                    toast.error(`切换 Model 失败: ${String(err instanceof Error ? err.message : err).slice(0, 100)}`),
                  );
            }}
          >
            {userConfig.models.map((m) => (
              <option key={m.id} value={m.id}>
                {m.displayName ?? m.id}
              </option>
            ))}
          </select>
          <ConversationPicker
            client={client}
            current={displayTitle(
              sortedSessions.find((x) => x.sessionKey === sessionKey) ?? { sessionKey: sessionKey ?? "", title: "" },
            )}
            titleOf={(key, label) => displayTitle({ sessionKey: key, title: label || titles()[key] || "" })}
            onPick={setSessionKey}
          />
          <div className="ml-auto flex items-center gap-2 text-xs">
            {pins.length > 0 ? (
              <span aria-label="固定消息数" className="flex items-center gap-0.5">
                <Pin size={12} />
                {pins.length}
              </span>
            ) : null}
            <button type="button" aria-label="搜索消息" onClick={() => setSearchOpen((o) => !o)}>
              <Search size={14} />
            </button>
            {searchOpen ? (
              <input
                aria-label="搜索"
                className="rounded border border-default-200 px-2 py-0.5"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
            ) : null}
            <button
              type="button"
              title={showTools ? "隐藏工具调用卡片" : "显示工具调用卡片"}
              onClick={() => {
                setShowTools(!showTools);
                local.writeText("openclaw:show-tool-calls", String(!showTools));
              }}
            >
              {showTools ? "工具" : "工具(隐)"}
            </button>
            <button type="button" aria-label="导出 Markdown" onClick={exportNow}>
              <Download size={14} />
            </button>
          </div>
        </div>
        {conv.dead.length > 0 ? (
          <div className="mx-4 rounded-lg bg-danger-50 p-2 text-xs text-danger" role="alert">
            <div className="flex items-center">
              {conv.dead.length} 条消息发送失败(已重试 5 次)
              <button type="button" className="ml-auto" title="全部丢弃" onClick={() => conv.discard()}>
                清空
              </button>
            </div>
            {conv.dead.slice(0, 3).map((d) => (
              <div key={d.id} className="flex items-center gap-2" title={d.lastErrorMessage}>
                <span className="truncate">{d.message}</span>
                <button type="button" onClick={() => conv.retry(d.id)}>
                  重试
                </button>
                <button type="button" onClick={() => conv.discard(d.id)}>
                  丢弃
                </button>
              </div>
            ))}
            {conv.dead.length > 3 ? <div>…还有 {conv.dead.length - 3} 条</div> : null}
          </div>
        ) : null}
        {pinnedMsgs.length > 0 ? (
          <div className="mx-4 max-h-40 overflow-y-auto border-b border-default-200" aria-label="固定消息">
            {pinnedMsgs.map((m) => renderMessage({ ...m, id: m.id }, 1, true))}
            <p className="py-1 text-center text-xs text-default-400">↑ 固定消息 / 历史 ↓</p>
          </div>
        ) : null}
        <AgentBanners banners={[agentStream.compaction, agentStream.fallback]} />
        <div className="flex min-h-0 flex-1 flex-col px-4" role="log" aria-label="对话消息">
          {visible.entries.length === 0 ? (
            <p className="mt-8 text-center text-sm text-default-400">
              {searchOpen && search
                ? `搜索“${search}”无结果`
                : userConfig.loaded && !agent
                  ? "未授权任何 Agent"
                  : "向运营助手提问,例如“现在有多少批次?”"}
            </p>
          ) : visible.entries.length >= 50 ? (
            <Virtuoso
              className="flex-1"
              data={visible.entries}
              followOutput="auto"
              atBottomThreshold={120}
              increaseViewportBy={600}
              initialTopMostItemIndex={visible.entries.length - 1}
              computeItemKey={(_i, e) => e.message.id}
              itemContent={(_i, e) => renderEntry(e.message, e.repeat)}
            />
          ) : (
            <div className="flex-1 overflow-y-auto py-3">
              {visible.hiddenCount > 0 ? (
                <p className="text-center text-xs">{hiddenNote(visible.hiddenCount)}</p>
              ) : null}
              {visible.entries.map((e) => renderEntry(e.message, e.repeat))}
              <ScrollEnd dep={conv.messages} />
            </div>
          )}
        </div>
        {showTools && strayTools.length > 0 ? (
          <div className="px-4">
            <ToolGroup tools={strayTools} />
          </div>
        ) : null}
        <AttachmentTray items={attachments.list} onRemove={attachments.remove} />
        <div
          className={`relative flex items-end gap-2 p-3 ${slot("inputBox", "border-t border-zinc-700")}`}
          onDragOver={(e) => e.preventDefault()}
          onDrop={(e) => {
            e.preventDefault();
            const files = [...e.dataTransfer.files];
            if (files.length > 0) return attachments.add(files);
            const text = droppedText(e.dataTransfer.getData("text/uri-list") || e.dataTransfer.getData("text/plain"));
            if (text) insertText(text);
          }}
        >
          <MentionMenu items={mentions} active={mentionIndex} onPick={(c) => pickMention(c.id)} />
          <CommandMenu
            items={menu}
            active={menuIndex}
            onPick={(c) => {
              conv.setInput(`${c.name} `);
              inputRef.current?.focus();
            }}
          />
          <textarea
            ref={inputRef}
            aria-label="消息"
            placeholder="输入消息,Enter 发送"
            rows={1}
            className="max-h-[200px] flex-1 resize-none rounded-lg border border-default-200 p-2 text-sm outline-none"
            value={conv.input}
            onChange={(e) => {
              conv.setInput(e.target.value);
              setCursor(e.target.selectionStart);
              setMentionClosed(false);
            }}
            onSelect={(e) => setCursor(e.currentTarget.selectionStart)}
            onKeyDown={onKeyDown}
            onPaste={(e) => {
              const files = [...e.clipboardData.files];
              if (files.length === 0) return;
              e.preventDefault();
              attachments.add(files);
            }}
          />
          <input
            ref={fileInput}
            type="file"
            multiple
            hidden
            aria-label="选择附件"
            onChange={(e) => {
              attachments.add([...(e.target.files ?? [])]);
              e.target.value = "";
            }}
          />
          <button
            type="button"
            aria-label="添加附件"
            className="rounded-full p-2 text-default-500"
            onClick={() => fileInput.current?.click()}
          >
            <Paperclip size={16} />
          </button>
          {conv.queue.length > 0 ? (
            <Chip size="sm" color="warning" variant="flat" aria-label="待发送">
              {conv.queue.length} 待发送
            </Chip>
          ) : null}
          {conv.streaming ? (
            <button type="button" aria-label="停止" className="rounded-full bg-default-200 p-2" onClick={conv.stop}>
              <Square size={16} />
            </button>
          ) : null}
          <button
            type="button"
            aria-label="发送"
            className={`rounded-full p-2 disabled:opacity-50 ${slot("sendButton", "bg-zinc-100 text-zinc-900")}`}
            disabled={!conv.input.trim() || conv.sending}
            onClick={() => void send()}
          >
            {conv.sending ? <Loader2 size={16} className="animate-spin" /> : <Send size={16} />}
          </button>
        </div>
      </div>
      {sideResult ? <SideResultPanel result={sideResult} onClose={() => setSideResult(null)} /> : null}
    </div>
  );

  return (
    <div className={`relative flex h-full flex-col ${slot("shell", "bg-zinc-900 text-zinc-100")}`}>
      <div className={`flex items-center gap-3 px-4 py-2 ${slot("toolbar", "border-b border-zinc-700")}`}>
        <button type="button" className="lg:hidden" aria-label="会话列表" onClick={() => setSidebarOpen((o) => !o)}>
          <Menu size={16} />
        </button>
        <span className={`font-semibold ${slot("title", "text-zinc-100")}`}>
          {host.hideBranding ? "运营助手" : "OpenClaw · 运营助手"}
        </span>
        {endpoint.version ? (
          <span className="hidden text-xs text-default-400 md:inline">v{endpoint.version}</span>
        ) : null}
        <nav className="flex gap-1" aria-label="视图">
          {VIEWS.map((v) => (
            <button
              key={v}
              type="button"
              aria-pressed={view === v}
              className={`rounded-md px-2 py-1 text-sm ${view === v ? "bg-pink-100 text-pink-600" : "text-default-500"}`}
              onClick={() => setView(v)}
            >
              {t(VIEW_KEYS[v])}
            </button>
          ))}
        </nav>
        <div className="ml-auto flex items-center gap-2">
          {focusMode ? (
            <button type="button" className="text-xs text-default-500" onClick={() => setFocusMode(false)}>
              退出专注
            </button>
          ) : null}
          <button
            type="button"
            aria-label="命令面板"
            className="rounded border border-default-200 px-1.5 py-0.5 font-mono text-xs text-default-500"
            onClick={() => setPaletteOpen((o) => !o)}
          >
            ⌘K
          </button>
          <Chip size="sm" color={pill.color} variant="dot" data-testid="gateway-status" data-status={status}>
            {pill.label}
          </Chip>
        </div>
      </div>
      {banner ? (
        <div
          className={`px-4 py-1 text-xs ${banner.level === "critical" ? "bg-danger-50 text-danger" : "bg-warning-50 text-warning"}`}
        >
          {banner.text}
        </div>
      ) : null}
      {[shutdown, update].map((text, i) =>
        text ? (
          <div key={i} className="flex bg-default-100 px-4 py-1 text-xs">
            {text}
            <button type="button" className="ml-auto" onClick={() => (i === 0 ? setShutdown(null) : setUpdate(null))}>
              忽略
            </button>
          </div>
        ) : null,
      )}
      {paletteOpen ? (
        <CommandPalette
          onClose={() => setPaletteOpen(false)}
          items={paletteItems({
            views: VIEWS.map((v) => ({ id: v, label: t(VIEW_KEYS[v]) })),
            sessions: sortedSessions.slice(0, 8).map((s) => ({ key: s.sessionKey, title: displayTitle(s) })),
            commands,
            openView: (v) => setView(v as View),
            openSession: (key) => {
              setView("chat");
              setSessionKey(key);
            },
            newConversation: agent ? newConversation : null,
            runCommand: (name, needsArgs) => {
              setView("chat");
              if (needsArgs || !runCommandText(name)) conv.setInput(`${name} `);
              setTimeout(() => inputRef.current?.focus(), 0);
            },
          })}
        />
      ) : null}
      {view === "chat" ? (
        chat
      ) : (
        <div className="relative min-h-0 flex-1">
          {view === "skills" ? <SkillStoreView env={marketEnv} /> : null}
          {view === "employees" ? <AgentStoreView env={marketEnv} /> : null}
          {view === "connectors" ? <ConnectorView env={marketEnv} /> : null}
          <RuntimeViewPane view={view} client={client} sessionKey={sessionKey} />
          {view === "cron" ? (
            <CronView
              env={marketEnv}
              listJobs={listJobs}
              actions={jobActions(client)}
              addJob={async (job) => {
                if (!client) throw new Error("ws not open");
                await client.call("cron.add", {
                  name: job.name,
                  schedule: job.schedule,
                  message: job.message,
                  agentId: agent?.id,
                });
                toast.success("已添加定时任务");
              }}
            />
          ) : null}
        </div>
      )}
    </div>
  );
}

function ScrollEnd({ dep }: { dep: unknown }) {
  const ref = useRef<HTMLDivElement>(null);
  const frame = useRef(0);
  // Once per frame at most: a streamed answer changes the list faster than frames are drawn.
  useEffect(() => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      ref.current?.scrollIntoView?.({ block: "end" });
    });
  }, [dep]);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  return <div ref={ref} />;
}
