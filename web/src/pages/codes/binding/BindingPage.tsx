import { Layers, Link2, Package, ScanLine } from "lucide-react";
import { Card, PageFrame } from "../../../kit";
import { ActivationOverview } from "./ActivationOverview";
import { BatchTask } from "./BatchTask";
import { ProductTask } from "./ProductTask";
import { ScanPreview } from "./ScanPreview";
import { SerialTask } from "./SerialTask";
import { SingleTask } from "./SingleTask";
import { useWorkbench, type Task } from "./useBinding";

const TASKS: { key: Task; title: string; hint: string; icon: typeof Layers }[] = [
  { key: "batch", title: "整批绑定", hint: "一整批码指向同一商品/链接", icon: Layers },
  { key: "serial", title: "一物一码导入", hint: "CSV 把每个码绑到唯一单品", icon: Package },
  { key: "single", title: "单码改绑", hint: "加载一个码,设定或修改含义", icon: ScanLine },
  { key: "product", title: "按产品看码", hint: "从商品视角分配/管理码", icon: Link2 },
];

const DESCRIPTION = "给码设定含义:扫了到哪。先想好「我要做什么」,再按引导一步到位。改绑不用重印,即时生效。";

export default function BindingPage() {
  const { task, session, prefill, preview, switchTo, onPreview } = useWorkbench();

  return (
    <PageFrame title="绑定工作台" description={DESCRIPTION}>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4" role="tablist" aria-label="我要做什么">
        {TASKS.map((t) => {
          const Icon = t.icon;
          const selected = t.key === task;
          return (
            <button
              key={t.key}
              type="button"
              role="tab"
              aria-selected={selected}
              onClick={() => switchTo(t.key)}
              className={`pelkor-card flex flex-col items-start gap-1 rounded-xl p-4 text-left transition ${
                selected ? "bg-primary/10 ring-2 ring-primary" : "bg-content1 hover:bg-default-100"
              }`}
            >
              <Icon size={18} className="text-primary" />
              <span className="text-sm font-semibold">{t.title}</span>
              <span className="text-xs text-default-600">{t.hint}</span>
            </button>
          );
        })}
      </div>
      <div className="grid grid-cols-1 gap-6 xl:grid-cols-[minmax(0,2fr)_minmax(260px,1fr)]">
        <Card title={TASKS.find((t) => t.key === task)!.title}>
          {task === "batch" ? (
            <BatchTask key={session} prefill={prefill.target} onPreview={onPreview} />
          ) : task === "serial" ? (
            <SerialTask key={session} />
          ) : task === "single" ? (
            <SingleTask key={session} prefillToken={prefill.token} onPreview={onPreview} />
          ) : (
            <ProductTask
              key={session}
              onPreview={onPreview}
              onAssignBatch={(target) => switchTo("batch", { target }, true)}
              onRebindOne={() => switchTo("single", {}, true)}
            />
          )}
        </Card>
        <ScanPreview token={preview.token} target={preview.target} />
      </div>
      <ActivationOverview />
    </PageFrame>
  );
}
