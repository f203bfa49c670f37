import { Check, CircleX, GitCommitHorizontal, TriangleAlert } from "lucide-react";
import type { Code } from "../../../api/codes";
import { Card, formatTime } from "../../../kit";

const STEPS = [
  { key: "printed", label: "printed" },
  { key: "assigned", label: "assigned" },
  { key: "active", label: "active" },
] as const;

/** Index of the current step; -1 when void (no step reached). Unknown statuses count as printed. */
export function lifecycleStep(status: string): number {
  if (status === "void") return -1;
  const i = STEPS.findIndex((s) => s.key === status);
  return i < 0 ? 0 : i;
}

export function LifecycleCard({ code }: { code: Code }) {
  const current = lifecycleStep(code.status);
  const events: { label: string; at?: Code["createdAt"]; tone: "default" | "danger" }[] = [
    { label: "已印刷(发码)", at: code.createdAt, tone: "default" },
    ...(code.boundAt ? [{ label: "已绑定", at: code.boundAt, tone: "default" as const }] : []),
    ...(code.activatedAt ? [{ label: "首扫激活", at: code.activatedAt, tone: "default" as const }] : []),
    ...(code.status === "void" ? [{ label: "已作废", at: code.voidedAt, tone: "danger" as const }] : []),
  ];
  return (
    <Card title="绑定状态机" icon={<GitCommitHorizontal size={16} />} accent>
      <p className="-mt-2 mb-4 text-xs text-default-500">
        printed → assigned → active → void · active 冻结改绑(铁律#2)
      </p>
      <ol className="mb-5 flex items-center gap-2" aria-label="生命周期">
        {STEPS.map((s, i) => {
          const reached = current >= 0 && i <= current;
          const isCurrent = i === current;
          return (
            <li key={s.key} className="flex flex-1 items-center gap-2" aria-current={isCurrent ? "step" : undefined}>
              <span
                className={`flex h-7 w-7 shrink-0 items-center justify-center rounded-full border text-xs ${
                  isCurrent
                    ? "border-primary bg-primary text-primary-foreground"
                    : reached
                      ? "border-success text-success"
                      : "border-default-300 text-default-500"
                }`}
              >
                {reached && !isCurrent ? <Check size={14} /> : i + 1}
              </span>
              <span className={`font-mono text-xs ${reached ? "text-foreground" : "text-default-500"}`}>{s.label}</span>
              {i < STEPS.length - 1 ? (
                <span className={`h-px flex-1 ${reached && i < current ? "bg-success" : "bg-default-200"}`} />
              ) : null}
            </li>
          );
        })}
      </ol>
      <ul className="flex flex-col gap-2" aria-label="时间线">
        {events.map((e) => (
          <li
            key={e.label}
            className={`flex items-center gap-3 rounded-lg px-3 py-2 text-sm ${e.tone === "danger" ? "bg-danger/[0.07] text-danger" : "bg-default-50"}`}
          >
            {e.tone === "danger" ? <CircleX size={16} /> : <Check size={16} className="text-success" />}
            <span className="font-medium">{e.label}</span>
            <span className="ml-auto text-xs text-default-500">{formatTime(e.at)}</span>
          </li>
        ))}
      </ul>
      {code.status === "active" ? (
        <div className="mt-4 flex gap-3 rounded-lg border border-warning/40 bg-warning/[0.08] p-3 text-sm" role="note">
          <TriangleAlert size={18} className="shrink-0 text-warning" />
          <div>
            <div className="font-semibold">已激活 · 改绑被冻结</div>
            <div className="text-xs text-default-600">
              码已首扫激活,任何改绑请求将被拒绝并记入审计。如确需变更,只能作废后重发。
            </div>
          </div>
        </div>
      ) : null}
    </Card>
  );
}
