import { Boxes, Network, PackagePlus } from "lucide-react";
import { useState, type ReactNode } from "react";
import { PageFrame } from "../../kit";
import { PackTask } from "./PackTask";
import { RegistryTask } from "./RegistryTask";
import { TreeTask } from "./TreeTask";

type Task = "registry" | "pack" | "tree";

const TASKS: { key: Task; title: string; hint: string; icon: ReactNode }[] = [
  { key: "registry", title: "商品登记", hint: "建商品、看件与它们的绑定码", icon: <PackagePlus size={18} /> },
  { key: "pack", title: "扫码装箱", hint: "扫箱 + 连扫件,装盒/箱/托盘", icon: <Boxes size={18} /> },
  { key: "tree", title: "层级查询", hint: "扫任一码,看它在哪/含哪些", icon: <Network size={18} /> },
];

const DESCRIPTION = "给一款产品的每个单品发唯一序列号,再把它们装盒、装箱、上托盘。扫一个码就能查到它在哪、含哪些。";

export default function SerializationPage() {
  const [task, setTask] = useState<Task>("registry");
  // The tree task's code handed over by another task; choosing a card drops it.
  const [handover, setHandover] = useState<{ code: string; at: number } | null>(null);

  const choose = (next: Task) => {
    setTask(next);
    setHandover(null);
  };
  const handOver = (next: Task, code?: string) => {
    setTask(next);
    setHandover(code ? { code, at: Date.now() } : null);
  };

  return (
    <PageFrame title="序列化与包装码" description={DESCRIPTION}>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-3" role="group" aria-label="任务">
        {TASKS.map((t) => {
          const active = t.key === task;
          return (
            <button
              key={t.key}
              type="button"
              aria-pressed={active}
              onClick={() => choose(t.key)}
              className={`pelkor-card flex items-start gap-3 rounded-xl px-4 py-3 text-left transition-colors ${
                active ? "bg-primary/10 ring-2 ring-primary" : "bg-content1 hover:bg-default-100"
              }`}
            >
              <span className={active ? "text-primary" : "text-default-500"}>{t.icon}</span>
              <span className="min-w-0">
                <span className="block text-sm font-semibold text-foreground">{t.title}</span>
                <span className="block text-xs text-default-600">{t.hint}</span>
              </span>
            </button>
          );
        })}
      </div>
      {task === "registry" ? <RegistryTask onPack={() => handOver("pack")} /> : null}
      {task === "pack" ? <PackTask onShowTree={(code) => handOver("tree", code)} /> : null}
      {task === "tree" ? (
        <TreeTask
          key={handover ? `${handover.code}-${handover.at}` : "tree"}
          initialCode={handover?.code}
          onPack={() => handOver("pack")}
        />
      ) : null}
    </PageFrame>
  );
}
