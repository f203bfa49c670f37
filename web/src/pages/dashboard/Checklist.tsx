import { Button } from "@heroui/react";
import { CheckCircle2, Circle, CircleDot } from "lucide-react";
import { useState } from "react";
import type { ChecklistStep } from "./logic";

export function Checklist({ steps, go }: { steps: ChecklistStep[]; go: (href: string) => void }) {
  const done = steps.filter((s) => s.status === "done").length;
  const total = steps.length;
  const allDone = done === total;
  const [expanded, setExpanded] = useState(false);
  const active = steps.find((s) => s.status === "active");

  if (allDone && !expanded) {
    return (
      <div
        className="flex items-center justify-between rounded-xl bg-success/10 px-4 py-2 text-sm text-success"
        role="status"
      >
        <span>
          赋码主链路已打通 —— 第一方数据闭环运行中({done}/{total})
        </span>
        <Button size="sm" variant="light" color="success" onPress={() => setExpanded(true)}>
          查看步骤
        </Button>
      </div>
    );
  }
  return (
    <section aria-label="赋码工作流" className="pelkor-card rounded-xl bg-content1 p-4">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h2 className="text-sm font-semibold">赋码工作流</h2>
          <p className="text-xs text-default-500">从发码到广告回灌,一条主线打通第一方数据闭环。</p>
        </div>
        <span className="text-xs text-default-500">
          已完成 {done} / {total}
        </span>
      </div>
      <ol className="mt-3 grid grid-cols-2 gap-2 md:grid-cols-6">
        {steps.map((s, i) => (
          <li key={s.key}>
            <button
              type="button"
              onClick={() => go(s.href)}
              data-status={s.status}
              className={`flex w-full items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm ${
                s.status === "active" ? "border-primary bg-primary/5" : "border-divider"
              }`}
            >
              {s.status === "done" ? (
                <CheckCircle2 size={16} className="text-success" aria-label="已完成" />
              ) : s.status === "active" ? (
                <CircleDot size={16} className="text-primary" aria-label="进行中" />
              ) : (
                <Circle size={16} className="text-default-300" aria-label="待办" />
              )}
              <span className="font-mono text-xs text-default-500">{i + 1}</span>
              <span>{s.label}</span>
            </button>
          </li>
        ))}
      </ol>
      {active ? (
        <div className="mt-3 flex items-center justify-between gap-3 rounded-lg bg-primary/5 px-3 py-2 text-sm">
          <span>下一步:{active.hint}</span>
          <Button size="sm" color="primary" onPress={() => go(active.href)}>
            去{active.label}
          </Button>
        </div>
      ) : null}
      {allDone ? (
        <div className="mt-3 flex items-center justify-between text-sm text-success">
          <span>主链路已打通 —— 第一方数据闭环运行中。</span>
          <Button size="sm" variant="light" onPress={() => setExpanded(false)}>
            收起
          </Button>
        </div>
      ) : null}
    </section>
  );
}
