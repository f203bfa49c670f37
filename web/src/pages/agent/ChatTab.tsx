import { Button, Progress, Spinner } from "@heroui/react";
import { AlertTriangle, Bot, RefreshCw } from "lucide-react";
import { currentAccessToken } from "../../session";
import { ConversationSpace } from "./ConversationSpace";
import { OpenclawHostBridgeProvider, OpenclawHostContextProvider, pageHostBridge, pageHostContext } from "./host";
import { failureHint, phaseText, progressPercent, progressSizes, selectView } from "./runtime-logic";
import { useRuntime } from "./useRuntime";

function Centered({ children }: { children: React.ReactNode }) {
  return <div className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">{children}</div>;
}

/** The chat tab: the runtime's start-up views, then the conversation space. */
export function ChatTab() {
  const hasToken = !!currentAccessToken();
  const runtime = useRuntime(hasToken);
  const view = selectView({ hasToken, ...runtime });

  if (view === "signed-out")
    return (
      <Centered>
        <Bot size={32} className="text-default-400" />
        <h2 className="text-lg font-semibold">AI 助手未启动</h2>
        <p className="text-sm text-default-500">登录后将自动拉起 openclaw runtime</p>
      </Centered>
    );
  if (view === "failed") {
    const text = runtime.error || "未知错误";
    const hint = failureHint(text);
    return (
      <Centered>
        <AlertTriangle size={32} className="text-danger" />
        <h2 className="text-lg font-semibold">AI 助手启动失败</h2>
        <p className="max-w-xl break-all font-mono text-sm text-default-600" data-testid="agent-runtime-error">
          {text}
        </p>
        {hint ? (
          <div className="max-w-xl rounded-lg border border-warning-200 bg-warning-50 p-3 text-left text-sm">
            <div className="font-medium">{hint.title}</div>
            <div className="text-default-600">{hint.text}</div>
          </div>
        ) : null}
        <Button color="primary" startContent={<RefreshCw size={14} />} onPress={runtime.retry}>
          重试
        </Button>
      </Centered>
    );
  }
  if (view === "space" && runtime.endpoint)
    return (
      <OpenclawHostContextProvider value={pageHostContext}>
        <OpenclawHostBridgeProvider value={pageHostBridge}>
          <ConversationSpace endpoint={runtime.endpoint} />
        </OpenclawHostBridgeProvider>
      </OpenclawHostContextProvider>
    );
  const p = runtime.progress;
  const percent = p && p.phase === "downloading" ? progressPercent(p) : null;
  const sizes = p ? progressSizes(p) : null;
  return (
    <Centered>
      <Spinner color="primary" />
      <h2 className="text-lg font-semibold">AI 助手准备中</h2>
      <p className="text-sm text-default-500">{p ? phaseText(p) : "首次启动正在下载与初始化 openclaw runtime…"}</p>
      {percent !== null ? (
        <div className="w-80">
          <Progress aria-label="下载进度" value={percent} color="primary" size="sm" />
          {sizes ? <p className="mt-1 text-xs text-default-500">{sizes}</p> : null}
        </div>
      ) : null}
    </Centered>
  );
}
