// The runtime's own views inside the space, over the gateway: pending
// approvals (command runs to allow or deny; platform writes waiting in the
// approval queue), the configuration as a form built from its schema,
// token usage per conversation and over the last days, and the call logs.
import { Loader2, RefreshCw } from "lucide-react";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { gatewayId } from "../gateway/gatewayQuery";
import { sentence } from "../approvals-logic";
import {
  configFields,
  crossCheckText,
  type ConfigField,
  type ExecApproval,
  type PluginApproval,
  type UsageLog,
  type UsagePoint,
  type UsageSession,
} from "./views-logic";

export type GatewayCall = <T = unknown>(method: string, params?: Record<string, unknown>) => Promise<T>;

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e));
const time = (ms: number) => (ms ? new Date(ms).toLocaleString("zh-CN", { hour12: false }) : "—");
const button = "rounded-lg border border-default-200 px-2 py-1 text-xs disabled:opacity-50";

/**
 * Loads with `load` through the query layer on mount, when `key` changes and on `reload()`;
 * the last good value stays while a reload fails or a new key loads.
 */
function useLoad<T>(call: GatewayCall, key: readonly unknown[], load: () => Promise<T>) {
  const q = useQuery({
    queryKey: ["gateway", gatewayId(call), "view", ...key],
    queryFn: load,
    placeholderData: keepPreviousData,
    gcTime: 0,
  });
  return {
    value: q.data ?? null,
    error: q.error ? errText(q.error) : null,
    loading: q.isFetching,
    reload: () => void q.refetch(),
  };
}

function Section({ title, onRefresh, children }: { title: string; onRefresh?: () => void; children: ReactNode }) {
  return (
    <section aria-label={title} className="rounded-xl border border-default-200 p-3">
      <div className="mb-2 flex items-center">
        <h3 className="text-sm font-semibold">{title}</h3>
        {onRefresh ? (
          <button type="button" className={`ml-auto ${button}`} aria-label="刷新" onClick={onRefresh}>
            <RefreshCw size={12} />
          </button>
        ) : null}
      </div>
      {children}
    </section>
  );
}

function Failed({ error, onRetry }: { error: string | null; onRetry: () => void }) {
  if (!error) return null;
  return (
    <div role="alert" className="mb-2 flex items-center gap-2 rounded-lg bg-danger-50 px-3 py-1 text-xs text-danger">
      {error}
      <button type="button" className="ml-auto underline" onClick={onRetry}>
        重试
      </button>
    </div>
  );
}

export function ApprovalsView({ call }: { call: GatewayCall }) {
  const exec = useLoad(call, ["exec-approval.pending"], () =>
    call<{ approvals?: ExecApproval[] }>("exec-approval.pending", {}).then((r) => r?.approvals ?? []),
  );
  const plugin = useLoad(call, ["plugin-approval.pending"], () =>
    call<{ approvals?: PluginApproval[] }>("plugin-approval.pending", {}).then((r) => r?.approvals ?? []),
  );
  const [busy, setBusy] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const decide = (id: string, decision: "allow-once" | "deny") => {
    setBusy(id);
    setFailure(null);
    call("exec-approval.resolve", { id, decision })
      .then(() => exec.reload())
      .catch((e: unknown) => setFailure(errText(e)))
      .finally(() => setBusy(null));
  };
  return (
    <div className="space-y-4 overflow-y-auto p-6">
      {failure ? (
        <div role="alert" className="rounded-lg bg-danger-50 px-3 py-1 text-xs text-danger">
          {failure}
        </div>
      ) : null}
      <Section title="命令执行审批" onRefresh={exec.reload}>
        <Failed error={exec.error} onRetry={exec.reload} />
        {exec.value && exec.value.length === 0 ? <p className="text-xs text-default-400">暂无待批准的命令</p> : null}
        <ul className="divide-y divide-default-100">
          {(exec.value ?? []).map((a) => (
            <li key={a.id} className="flex items-center gap-2 py-2 text-sm">
              <code className="min-w-0 flex-1 truncate font-mono" title={a.command}>
                {a.command}
              </code>
              <span className="text-xs text-default-400">
                {a.agentId ?? "—"} · {time(a.createdAt ?? 0)}
              </span>
              <button
                type="button"
                className={button}
                disabled={busy !== null}
                onClick={() => decide(a.id, "allow-once")}
              >
                允许一次
              </button>
              <button
                type="button"
                className={`${button} text-danger`}
                disabled={busy !== null}
                onClick={() => decide(a.id, "deny")}
              >
                拒绝
              </button>
            </li>
          ))}
        </ul>
      </Section>
      <Section title="插件写操作" onRefresh={plugin.reload}>
        <p className="mb-2 text-xs text-default-400">
          这些写操作在「审批队列」中等待有审批权限的人批准,批准后由 AI 助手执行。
        </p>
        <Failed error={plugin.error} onRetry={plugin.reload} />
        {plugin.value && plugin.value.length === 0 ? (
          <p className="text-xs text-default-400">暂无等待审批的写操作</p>
        ) : null}
        <ul className="divide-y divide-default-100">
          {(plugin.value ?? []).map((a) => (
            <li key={a.id} className="flex items-center gap-2 py-2 text-sm">
              <span className="flex-1">{sentence(a.tool, a.args ?? {})}</span>
              <code className="text-xs text-default-400">{a.tool}</code>
              <span className="text-xs text-default-400">{time(a.createdAt ?? 0)}</span>
            </li>
          ))}
        </ul>
      </Section>
    </div>
  );
}

function FieldInput({
  field,
  value,
  onChange,
}: {
  field: ConfigField;
  value: unknown;
  onChange: (v: unknown) => void;
}) {
  const id = `cfg-${field.path.join("-")}`;
  const label = (
    <label htmlFor={id} className="text-xs text-default-500">
      {field.title}
    </label>
  );
  if (field.kind === "boolean")
    return (
      <div className="flex items-center gap-2">
        <input id={id} type="checkbox" checked={value === true} onChange={(e) => onChange(e.target.checked)} />
        {label}
      </div>
    );
  return (
    <div className="flex flex-col gap-1">
      {label}
      {field.kind === "enum" ? (
        <select
          id={id}
          className="rounded border border-default-200 px-2 py-1 text-sm"
          value={typeof value === "string" ? value : ""}
          onChange={(e) => onChange(e.target.value)}
        >
          {field.options.map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
        </select>
      ) : (
        <input
          id={id}
          type={field.kind === "number" ? "number" : "text"}
          className="rounded border border-default-200 px-2 py-1 text-sm"
          min={field.minimum}
          max={field.maximum}
          value={typeof value === "number" || typeof value === "string" ? value : ""}
          // A number field keeps what was typed as a number; a blank one is left out of nothing.
          onChange={(e) =>
            onChange(field.kind === "number" ? (e.target.value === "" ? "" : Number(e.target.value)) : e.target.value)
          }
        />
      )}
    </div>
  );
}

export function ConfigView({ call }: { call: GatewayCall }) {
  const loaded = useLoad(call, ["config"], () =>
    Promise.all([
      call<{ schema?: unknown }>("config.schema", {}),
      call<{ config?: Record<string, unknown>; hash?: string }>("config.get", {}),
    ]).then(([s, c]) => ({ schema: s?.schema, config: c?.config ?? {}, hash: c?.hash ?? "" })),
  );
  const [draft, setDraft] = useState<Record<string, Record<string, unknown>> | null>(null);
  const [saving, setSaving] = useState(false);
  const [note, setNote] = useState<{ ok: boolean; text: string } | null>(null);
  useEffect(() => {
    if (loaded.value) setDraft(structuredClone(loaded.value.config) as Record<string, Record<string, unknown>>);
  }, [loaded.value]);
  const sections = configFields(loaded.value?.schema);
  const save = () => {
    if (!draft || !loaded.value) return;
    setSaving(true);
    setNote(null);
    call("config.set", { config: draft, baseHash: loaded.value.hash })
      .then(() => {
        setNote({ ok: true, text: "配置已保存" });
        loaded.reload();
      })
      .catch((e: unknown) => setNote({ ok: false, text: errText(e) }))
      .finally(() => setSaving(false));
  };
  return (
    <div className="mx-auto max-w-2xl space-y-4 overflow-y-auto p-6">
      <Failed error={loaded.error} onRetry={loaded.reload} />
      {loaded.loading && !draft ? <Loader2 className="animate-spin" size={16} aria-label="加载中" /> : null}
      {draft
        ? sections.map((s) => (
            <fieldset key={s.name} className="rounded-xl border border-default-200 p-3">
              <legend className="px-1 text-sm font-semibold">{s.title}</legend>
              <div className="grid grid-cols-2 gap-3">
                {s.fields.map((f) => (
                  <FieldInput
                    key={f.path.join(".")}
                    field={f}
                    value={draft[f.path[0]!]?.[f.path[1]!]}
                    onChange={(v) =>
                      setDraft((d) => (d ? { ...d, [f.path[0]!]: { ...d[f.path[0]!], [f.path[1]!]: v } } : d))
                    }
                  />
                ))}
              </div>
            </fieldset>
          ))
        : null}
      {note ? (
        <div
          role={note.ok ? "status" : "alert"}
          className={`rounded-lg px-3 py-1 text-xs ${note.ok ? "bg-success-50 text-success-700" : "bg-danger-50 text-danger"}`}
        >
          {note.text}
        </div>
      ) : null}
      <div className="flex gap-2">
        <button
          type="button"
          className="rounded-lg bg-pink-500 px-3 py-1 text-sm text-white disabled:opacity-50"
          disabled={!draft || saving}
          onClick={save}
        >
          保存配置
        </button>
        <button type="button" className={button} onClick={loaded.reload}>
          重新读取
        </button>
      </div>
    </div>
  );
}

export function UsageView({ call }: { call: GatewayCall }) {
  const usage = useLoad(call, ["usage"], () =>
    Promise.all([
      call<{ sessions?: UsageSession[]; totals?: { tokens?: number; costUsd?: number } }>("sessions.usage", {}),
      call<{ points?: UsagePoint[] }>("sessions.usage.timeseries", { days: 7 }),
      call<Record<string, unknown>>("usage.audit-cross-check", {}).catch((e: unknown) => ({ error: errText(e) })),
    ]).then(([u, ts, check]) => ({
      sessions: u?.sessions ?? [],
      totals: u?.totals ?? {},
      points: ts?.points ?? [],
      check,
    })),
  );
  const v = usage.value;
  const max = Math.max(1, ...(v?.points ?? []).map((p) => p.tokens));
  return (
    <div className="space-y-4 overflow-y-auto p-6">
      <Failed error={usage.error} onRetry={usage.reload} />
      <Section title="近 7 天 Token" onRefresh={usage.reload}>
        <div className="flex h-24 items-end gap-2" aria-label="近 7 天用量">
          {(v?.points ?? []).map((p) => (
            <div key={p.ts} className="flex flex-1 flex-col items-center gap-1" title={`${p.tokens} tokens`}>
              <div className="w-full rounded-t bg-pink-300" style={{ height: `${(p.tokens / max) * 72}px` }} />
              <span className="text-[10px] text-default-400">
                {new Date(p.ts).toLocaleDateString("zh-CN", { month: "numeric", day: "numeric" })}
              </span>
            </div>
          ))}
        </div>
        {v ? (
          <p className="mt-2 text-xs text-default-500">
            合计 {v.totals.tokens ?? 0} tokens · ${(v.totals.costUsd ?? 0).toFixed(4)} · {crossCheckText(v.check)}
          </p>
        ) : null}
      </Section>
      <Section title="会话用量">
        <table aria-label="会话用量" className="w-full text-left text-xs">
          <thead>
            <tr className="text-default-400">
              <th>会话</th>
              <th>消息数</th>
              <th>Token</th>
              <th>费用(USD)</th>
              <th>更新时间</th>
            </tr>
          </thead>
          <tbody>
            {(v?.sessions ?? []).map((s) => (
              <tr key={s.key} className="border-t border-default-100">
                <td className="font-mono">{s.label || s.key}</td>
                <td>{s.messageCount ?? 0}</td>
                <td>{s.tokens ?? 0}</td>
                <td>{(s.costUsd ?? 0).toFixed(4)}</td>
                <td>{time(s.updatedAt ?? 0)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {v && v.sessions.length === 0 ? <p className="text-xs text-default-400">暂无用量</p> : null}
      </Section>
    </div>
  );
}

export function LogsView({ call, sessionKey }: { call: GatewayCall; sessionKey: string | null }) {
  const [onlyActive, setOnlyActive] = useState(false);
  const key = onlyActive ? sessionKey : null;
  const logs = useLoad(call, ["logs", key], () =>
    call<{ logs?: UsageLog[]; total?: number }>("sessions.usage.logs", {
      ...(key ? { key } : {}),
      limit: 100,
    }).then((r) => ({ logs: r?.logs ?? [], total: r?.total ?? 0 })),
  );
  return (
    <div className="space-y-3 overflow-y-auto p-6">
      <div className="flex items-center gap-3 text-xs">
        <label className="flex items-center gap-1">
          <input
            type="checkbox"
            checked={onlyActive}
            disabled={!sessionKey}
            onChange={(e) => setOnlyActive(e.target.checked)}
          />
          仅当前会话
        </label>
        {logs.value ? (
          <span className="text-default-400">
            共 {logs.value.total} 条
            {logs.value.total > logs.value.logs.length ? `,显示最近 ${logs.value.logs.length} 条` : ""}
          </span>
        ) : null}
        <button type="button" className={`ml-auto ${button}`} aria-label="刷新" onClick={logs.reload}>
          <RefreshCw size={12} />
        </button>
      </div>
      <Failed error={logs.error} onRetry={logs.reload} />
      <table aria-label="调用日志" className="w-full text-left text-xs">
        <thead>
          <tr className="text-default-400">
            <th>时间</th>
            <th>会话</th>
            <th>模型</th>
            <th>输入</th>
            <th>输出</th>
            <th>工具</th>
            <th>状态</th>
          </tr>
        </thead>
        <tbody>
          {(logs.value?.logs ?? []).map((l) => (
            <tr key={`${l.sessionKey}/${l.runId}`} className="border-t border-default-100">
              <td>{time(l.ts)}</td>
              <td className="max-w-48 truncate font-mono" title={l.sessionKey}>
                {l.sessionKey}
              </td>
              <td>{l.model ?? "—"}</td>
              <td>{l.inputTokens ?? 0}</td>
              <td>{l.outputTokens ?? 0}</td>
              <td className="font-mono">{(l.tools ?? []).join(", ") || "—"}</td>
              <td>{l.status ?? "—"}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {logs.value && logs.value.logs.length === 0 ? <p className="text-xs text-default-400">暂无日志</p> : null}
    </div>
  );
}
