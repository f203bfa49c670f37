// One scheduled job in the jobs view: edit (through the job form), pause or
// resume, run now, its past runs, and delete after confirmation.
import { useState } from "react";
import { useConfirm } from "../../../kit";
import type { CronJob } from "./Market";

export interface CronRun {
  id: string;
  startedAt: number;
  finishedAt?: number;
  status: string;
  summary?: string;
}

export interface JobActions {
  update(id: string, patch: Partial<Pick<CronJob, "name" | "schedule" | "message" | "enabled">>): Promise<void>;
  remove(id: string): Promise<void>;
  run(id: string): Promise<CronRun>;
  runs(id: string): Promise<CronRun[]>;
}

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e));
const small = "rounded-md px-1.5 py-0.5 text-xs hover:bg-default-100 disabled:opacity-50";

export function JobRow({
  job,
  actions,
  onEdit,
  onChanged,
  onError,
}: {
  job: CronJob;
  actions: JobActions;
  onEdit: () => void;
  onChanged: () => void;
  onError: (text: string) => void;
}) {
  const { confirm, dialog } = useConfirm();
  const [busy, setBusy] = useState(false);
  const [runs, setRuns] = useState<CronRun[] | null>(null);
  const [last, setLast] = useState<CronRun | null>(null);
  const act = (work: () => Promise<unknown>) => {
    setBusy(true);
    work()
      .catch((e: unknown) => onError(errText(e)))
      .finally(() => setBusy(false));
  };
  const paused = job.enabled === false;
  return (
    <li className="px-3 py-2 text-sm">
      <div className="flex items-center gap-3">
        <span className="font-medium">{job.name}</span>
        <code className="text-default-500">{job.schedule}</code>
        {paused ? <span className="text-xs text-warning">已停用</span> : null}
        <span className="min-w-0 flex-1 truncate text-default-400">{job.message}</span>
        <button type="button" className={small} disabled={busy} onClick={onEdit}>
          编辑
        </button>
        <button
          type="button"
          className={small}
          disabled={busy}
          onClick={() => act(() => actions.update(job.id, { enabled: paused }).then(onChanged))}
        >
          {paused ? "启用" : "停用"}
        </button>
        <button
          type="button"
          className={small}
          disabled={busy}
          onClick={() =>
            act(async () => {
              const run = await actions.run(job.id);
              setLast(run);
              if (runs) setRuns(await actions.runs(job.id));
            })
          }
        >
          立即运行
        </button>
        <button
          type="button"
          className={small}
          disabled={busy}
          aria-expanded={runs !== null}
          onClick={() => (runs ? setRuns(null) : act(async () => setRuns(await actions.runs(job.id))))}
        >
          运行记录
        </button>
        <button
          type="button"
          className={`${small} text-danger`}
          disabled={busy}
          onClick={() =>
            void confirm({
              title: "删除定时任务?",
              body: `「${job.name}」删除后不再执行,运行记录一并丢弃。`,
              confirmText: "删除",
              tone: "danger",
            }).then((ok) => {
              if (ok) act(() => actions.remove(job.id).then(onChanged));
            })
          }
        >
          删除
        </button>
      </div>
      {last ? (
        <p className="mt-1 text-xs text-default-500" role="status">
          {last.status === "ok" ? "已运行:" : "运行失败:"}
          {last.summary}
        </p>
      ) : null}
      {runs ? (
        <ul className="mt-1 space-y-0.5 border-l border-default-200 pl-2 text-xs" aria-label="运行记录">
          {runs.length === 0 ? <li className="text-default-400">暂无运行记录</li> : null}
          {runs.map((r) => (
            <li key={r.id} className="flex gap-2">
              <span className="text-default-400">
                {new Date(r.startedAt).toLocaleString("zh-CN", { hour12: false })}
              </span>
              <span className={r.status === "ok" ? "text-success" : "text-danger"}>{r.status}</span>
              <span className="truncate">{r.summary}</span>
            </li>
          ))}
        </ul>
      ) : null}
      {dialog}
    </li>
  );
}
