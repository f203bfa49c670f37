import { Button, Chip, Divider, Input, Select, SelectItem, Tooltip } from "@heroui/react";
import { Pencil, Play, Plus, Rocket, Save, Trash2, X, Archive } from "lucide-react";
import { useState } from "react";
import { dimension } from "@contract/routing/model.ts";
import type { Ruleset, SimulationResult } from "../../api/routing";
import { AlertPair, Card, DataTable, PageFrame, useConfirm, type TableColumnDef } from "../../kit";
import { DimensionSelect, OutcomeEditor, RuleCard, type Choices } from "./RuleEditor";
import {
  moveRule,
  newRule,
  newSample,
  outcomeSummary,
  outcomeTone,
  purposeLabel,
  STATUS_CHIP,
  type Sample,
} from "./routing-logic";
import { useRouting } from "./useRouting";

const DESCRIPTION =
  "给放行的合法访客「正向选路」:按地域/语言/设备/来源分流到不同落地体验或站点版本(scan_routing),以及兑换策略(redemption)。规则点选即可,无需写代码。拦坏流量(可疑IP/Amazon FBA/地域黑名单)请去「准入门禁」页。";

function StatusChip({ r }: { r: Pick<Ruleset, "status" | "version"> }) {
  const s = STATUS_CHIP[r.status] ?? { label: r.status, color: "default" as const };
  return (
    <Chip size="sm" variant="flat" color={s.color}>
      {`${s.label} v${r.version}`}
    </Chip>
  );
}

function SampleCard({
  sample,
  onChange,
  onRemove,
}: {
  sample: Sample;
  onChange: (s: Sample) => void;
  onRemove: () => void;
}) {
  const setRow = (i: number, row: Sample["rows"][number]) =>
    onChange({ ...sample, rows: sample.rows.map((x, j) => (j === i ? row : x)) });
  return (
    <div data-testid="sample" className="flex flex-col gap-2 rounded-lg border border-default-200 p-2">
      <div className="flex items-center gap-2">
        <Input
          aria-label="样本标识"
          placeholder="样本标识/分桶键"
          size="sm"
          value={sample.bucketKey}
          onValueChange={(bucketKey) => onChange({ ...sample, bucketKey })}
        />
        <Button isIconOnly size="sm" variant="light" aria-label="删除样本" onPress={onRemove}>
          <Trash2 size={14} />
        </Button>
      </div>
      {sample.rows.map((row, i) => {
        const d = dimension(row.dim);
        return (
          <div key={i} data-testid="sample-row" className="flex items-center gap-2">
            <DimensionSelect value={row.dim} onChange={(dim) => setRow(i, { dim, value: "" })} />
            <span>=</span>
            {d?.type === "bool" || d?.options ? (
              <Select
                aria-label="样本取值"
                size="sm"
                className="min-w-28 flex-1"
                selectedKeys={row.value ? [row.value] : []}
                onSelectionChange={(k) => setRow(i, { ...row, value: k === "all" ? "" : String([...k][0] ?? "") })}
              >
                {(d.type === "bool"
                  ? [
                      { value: "true", label: "是" },
                      { value: "false", label: "否" },
                    ]
                  : d.options!
                ).map((o) => (
                  <SelectItem key={o.value}>{o.label}</SelectItem>
                ))}
              </Select>
            ) : (
              <Input
                aria-label="样本取值"
                size="sm"
                type={d?.type === "number" ? "number" : "text"}
                className="min-w-28 flex-1"
                value={row.value}
                onValueChange={(value) => setRow(i, { ...row, value })}
              />
            )}
            <Button
              isIconOnly
              size="sm"
              variant="light"
              aria-label="删除维度"
              onPress={() => onChange({ ...sample, rows: sample.rows.filter((_x, j) => j !== i) })}
            >
              <X size={14} />
            </Button>
          </div>
        );
      })}
      <div>
        <Button
          size="sm"
          variant="light"
          onPress={() => onChange({ ...sample, rows: [...sample.rows, { dim: "device.os", value: "" }] })}
        >
          添加维度
        </Button>
      </div>
    </div>
  );
}

type Row = SimulationResult & { key: string };

const COLUMNS: TableColumnDef<Row>[] = [
  {
    key: "dims",
    label: "访客维度",
    render: (r) => {
      const entries = Object.entries(r.context.dims);
      return entries.length ? (
        <span className="flex flex-wrap gap-1">
          {entries.map(([k, v]) => (
            <Chip key={k} size="sm" variant="flat">{`${k}=${String(v)}`}</Chip>
          ))}
        </span>
      ) : (
        "(空)"
      );
    },
  },
  {
    key: "matched",
    label: "命中规则",
    render: (r) =>
      r.matchedRuleId ? (
        <Chip size="sm" variant="dot" color="primary">
          {r.matchedRuleId}
        </Chip>
      ) : (
        "兜底"
      ),
  },
  {
    key: "outcome",
    label: "落地动作",
    align: "end",
    render: (r) => (
      <Chip size="sm" variant="flat" color={outcomeTone(r.outcome.kind)}>
        {outcomeSummary(r.outcome)}
      </Chip>
    ),
  },
];

export default function RoutingPage() {
  const p = useRouting();
  const { confirm, dialog } = useConfirm();
  const b = p.builder;
  const [collapsed, setCollapsed] = useState<Set<string>>(() => new Set());
  const choices: Choices = { experiences: p.experiences, campaigns: p.campaigns };
  const setRules = (rules: typeof b.rules) => p.setBuilder({ ...b, rules });
  const chosen = p.chosen;
  const gateSet = chosen?.purpose === "access_gate";

  const askPublish = async (r: Ruleset) => {
    const ok = await confirm({
      title: "发布到生产解析面?",
      tone: "warning",
      confirmText: "确认发布上线",
      body: (
        <div className="flex flex-col gap-2 text-sm">
          <p>{`将把规则集「${r.name}」推送到生产扫码解析面,立即对所有线上扫码生效。`}</p>
          <p>{`用途:${purposeLabel(r.purpose)} · 规则数:${r.rules.length} 条 · 兜底:${outcomeSummary(r.defaultOutcome)} · 当前 v${r.version}`}</p>
          <p className="text-default-500">发布前建议先用下方样本模拟核对分流结果。</p>
        </div>
      ),
    });
    if (ok) await p.publish.perform(r);
  };

  const askArchive = async (r: Ruleset) => {
    const ok = await confirm({
      title: "归档该规则集?",
      tone: "danger",
      confirmText: "确认归档下线",
      body: (
        <div className="flex flex-col gap-2 text-sm">
          <p>{`将归档规则集「${r.name}」并下线其 KV 投影,扫码流量不再按它分流。`}</p>
          <p>{`用途:${purposeLabel(r.purpose)} · 当前 v${r.version}`}</p>
          <p className="text-default-500">如需恢复分流,需重新创建并发布新规则集。</p>
        </div>
      ),
    });
    if (ok) await p.archive.perform(r);
  };

  const rows: Row[] = (p.simulation.data ?? []).map((r, i) => ({ ...r, key: `${r.context.bucketKey}_${i}` }));
  const alertError = p.alerts.error || p.listError;

  return (
    <PageFrame title="分流与决策" description={DESCRIPTION}>
      {dialog}
      <AlertPair error={alertError} success={p.alerts.success} onClose={p.alerts.onClose} />
      <div className="grid gap-6 lg:grid-cols-5">
        <div className="lg:col-span-3">
          <Card title={p.editing ? "编辑规则集" : "新建规则集"}>
            <div className="flex flex-col gap-3">
              <div className="flex gap-2">
                <Input
                  aria-label="规则集名称"
                  placeholder="规则集名称"
                  value={b.name}
                  onValueChange={(name) => p.setBuilder({ ...b, name })}
                />
                <Select
                  aria-label="用途"
                  className="w-48"
                  selectedKeys={[b.purpose]}
                  onSelectionChange={(k) => {
                    const purpose = k === "all" ? undefined : ([...k][0] as string | undefined);
                    if (purpose) p.setBuilder({ ...b, purpose });
                  }}
                >
                  {[
                    "scan_routing",
                    "redemption",
                    ...(b.purpose === "scan_routing" || b.purpose === "redemption" ? [] : [b.purpose]),
                  ].map((x) => (
                    <SelectItem key={x}>{purposeLabel(x)}</SelectItem>
                  ))}
                </Select>
              </div>
              {p.editing ? (
                <div
                  role="status"
                  className="flex items-center gap-2 rounded-lg bg-warning-50 p-2 text-sm text-warning-700"
                >
                  <span className="flex-1">
                    {`正在原地编辑「${p.editing.name}」;保存将更新该规则集本身。`}
                    {p.editing.status === "published" ? "已发布的规则改完需重新发布才生效。" : ""}
                  </span>
                  <Button isIconOnly size="sm" variant="light" aria-label="退出编辑" onPress={p.stopEditing}>
                    <X size={14} />
                  </Button>
                </div>
              ) : null}
              {b.rules.length === 0 ? (
                <div className="flex flex-col items-start gap-2 rounded-lg border border-dashed border-default-300 p-4 text-sm text-default-500">
                  <p>还没有规则。命中规则按从上到下顺序匹配,第一条命中即生效;都不命中走下方「兜底动作」。</p>
                  <Button
                    size="sm"
                    variant="flat"
                    startContent={<Plus size={14} />}
                    onPress={() => setRules([newRule()])}
                  >
                    添加规则
                  </Button>
                </div>
              ) : (
                <>
                  {b.rules.map((rule, i) => (
                    <RuleCard
                      key={rule.id}
                      rule={rule}
                      index={i}
                      count={b.rules.length}
                      purpose={b.purpose}
                      expanded={!collapsed.has(rule.id)}
                      onToggle={() =>
                        setCollapsed((s) => {
                          const next = new Set(s);
                          if (next.has(rule.id)) next.delete(rule.id);
                          else next.add(rule.id);
                          return next;
                        })
                      }
                      onChange={(r) => setRules(b.rules.map((x, j) => (j === i ? r : x)))}
                      onMove={(d) => setRules(moveRule(b.rules, i, d))}
                      onRemove={() => setRules(b.rules.filter((_x, j) => j !== i))}
                      choices={choices}
                    />
                  ))}
                  <div>
                    <Button
                      size="sm"
                      variant="flat"
                      startContent={<Plus size={14} />}
                      onPress={() => setRules([...b.rules, newRule()])}
                    >
                      添加规则
                    </Button>
                  </div>
                </>
              )}
              <Divider />
              <section aria-label="兜底动作" className="flex flex-col gap-2">
                <div>
                  <p className="font-medium">兜底动作(都不命中时)</p>
                  <p className="text-xs text-default-500">必填 · fail-safe:任何流量最终都有归宿。</p>
                </div>
                <OutcomeEditor
                  compact
                  outcome={b.fallback}
                  purpose={b.purpose}
                  onChange={(fallback) => p.setBuilder({ ...b, fallback })}
                  choices={choices}
                />
              </section>
              <div>
                <Button
                  color="primary"
                  startContent={<Save size={16} />}
                  isLoading={p.save.busy}
                  onPress={() => void p.save.perform(b)}
                >
                  {p.editing ? "保存修改" : "保存为草稿"}
                </Button>
              </div>
            </div>
          </Card>
        </div>
        <div className="lg:col-span-2">
          <Card title="规则集 · 模拟预览">
            <div className="flex flex-col gap-3">
              {p.list.data && p.list.data.length === 0 ? (
                <p className="text-sm text-default-500">还没有规则集,先在左侧创建一个。</p>
              ) : (
                <div
                  role="radiogroup"
                  aria-label="规则集"
                  className="flex max-h-[220px] flex-col gap-1 overflow-y-auto"
                >
                  {(p.list.data ?? []).map((r) => (
                    <button
                      key={r.id}
                      type="button"
                      role="radio"
                      aria-checked={r.id === chosen?.id}
                      onClick={() => p.choose(r.id)}
                      className={`flex items-center gap-2 rounded-lg p-2 text-left text-sm ${r.id === chosen?.id ? "bg-primary-50" : "hover:bg-default-100"}`}
                    >
                      <span className="min-w-0 flex-1 truncate">{r.name}</span>
                      <Chip size="sm" variant="flat">
                        {purposeLabel(r.purpose)}
                      </Chip>
                      <StatusChip r={r} />
                    </button>
                  ))}
                </div>
              )}
              {chosen ? (
                <section aria-label={`规则集「${chosen.name}」`} className="flex flex-col gap-3">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-medium">{chosen.name}</span>
                    <StatusChip r={chosen} />
                  </div>
                  {gateSet ? (
                    <p className="text-xs text-default-500">
                      准入门禁规则集由门禁策略生成,只读;请在「准入门禁」页修改。
                    </p>
                  ) : null}
                  <div className="flex flex-wrap gap-2">
                    <Tooltip content="载入左侧构建器,原地编辑该规则集">
                      <Button
                        size="sm"
                        variant="flat"
                        startContent={<Pencil size={14} />}
                        isDisabled={gateSet || chosen.status === "archived"}
                        onPress={() => p.edit(chosen)}
                      >
                        编辑
                      </Button>
                    </Tooltip>
                    <Button
                      size="sm"
                      color="primary"
                      startContent={<Rocket size={14} />}
                      isDisabled={gateSet || chosen.status === "archived"}
                      isLoading={p.publish.busy}
                      onPress={() => void askPublish(chosen)}
                    >
                      发布上线
                    </Button>
                    <Tooltip content="归档下线该规则集的 KV 投影">
                      <Button
                        size="sm"
                        variant="bordered"
                        color="danger"
                        startContent={<Archive size={14} />}
                        isDisabled={gateSet || chosen.status === "archived"}
                        isLoading={p.archive.busy}
                        onPress={() => void askArchive(chosen)}
                      >
                        归档
                      </Button>
                    </Tooltip>
                  </div>
                  <p className="text-sm text-default-500">构造几个样本访客,预览他们会被分流到哪。</p>
                  {p.samples.map((s, i) => (
                    <SampleCard
                      key={i}
                      sample={s}
                      onChange={(next) => p.setSamples(p.samples.map((x, j) => (j === i ? next : x)))}
                      onRemove={() => p.setSamples(p.samples.filter((_x, j) => j !== i))}
                    />
                  ))}
                  <div className="flex gap-2">
                    <Button
                      size="sm"
                      variant="light"
                      startContent={<Plus size={14} />}
                      onPress={() => p.setSamples([...p.samples, newSample(p.samples.length + 1)])}
                    >
                      添加样本访客
                    </Button>
                    <Button
                      size="sm"
                      color="primary"
                      startContent={<Play size={14} />}
                      isLoading={p.simulation.isPending}
                      onPress={p.simulate}
                    >
                      模拟分流
                    </Button>
                  </div>
                  {p.simulation.isIdle ? null : (
                    <DataTable
                      ariaLabel="模拟结果"
                      isCompact
                      columns={COLUMNS}
                      items={rows}
                      rowKey={(r) => r.key}
                      isLoading={p.simulation.isPending}
                      error={p.simulation.isError ? (p.simulation.error as Error).message : undefined}
                      onRetry={p.simulate}
                      emptyTitle="无模拟结果"
                      emptyHint="调整样本访客后再次「模拟分流」。"
                    />
                  )}
                </section>
              ) : null}
            </div>
          </Card>
        </div>
      </div>
    </PageFrame>
  );
}
