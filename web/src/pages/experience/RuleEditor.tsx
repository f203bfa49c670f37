// The rule builder's parts: a rule with its conditions and outcome, a
// condition row with its value editor, and the outcome editor.
import { Button, Chip, Input, Select, SelectItem, SelectSection, Tab, Tabs } from "@heroui/react";
import { ChevronDown, ChevronUp, Trash2 } from "lucide-react";
import {
  DIM_GROUPS,
  DIMENSIONS,
  dimension,
  OPERATORS,
  type Condition,
  type Outcome,
  type Rule,
} from "@contract/routing/model.ts";
import type { Experience } from "../../api/experiences";
import type { CampaignChoice } from "../../api/routing";
import { TagInput } from "../../kit";
import {
  changeDimension,
  changeOperator,
  kindLabel,
  kindsOf,
  newCondition,
  numberValue,
  operatorsFor,
  outcomeSummary,
  ruleSubtitle,
} from "./routing-logic";

export interface Choices {
  experiences: Experience[];
  campaigns: CampaignChoice[];
}

const OPTION_TEXT = {
  success: "text-success",
  primary: "text-primary",
  warning: "text-warning",
  danger: "text-danger",
} as const;

const one = (keys: "all" | Set<React.Key>) => (keys === "all" ? undefined : ([...keys][0] as string | undefined));

export function DimensionSelect({
  value,
  onChange,
  label = "维度",
}: {
  value: string;
  onChange: (dim: string) => void;
  label?: string;
}) {
  return (
    <Select
      aria-label={label}
      size="sm"
      className="min-w-40 flex-1"
      selectedKeys={value ? [value] : []}
      onSelectionChange={(k) => {
        const dim = one(k);
        if (dim) onChange(dim);
      }}
    >
      {DIM_GROUPS.map((group) => (
        <SelectSection key={group} title={group}>
          {DIMENSIONS.filter((d) => d.group === group).map((d) => (
            <SelectItem key={d.key}>{d.label}</SelectItem>
          ))}
        </SelectSection>
      ))}
    </Select>
  );
}

function ValueEditor({ c, onChange }: { c: Condition; onChange: (value: Condition["value"]) => void }) {
  const d = dimension(c.dim);
  const v = c.value;
  if (c.op === "exists" || c.op === "not_exists") return <span className="text-sm text-default-500">(无需取值)</span>;
  if (d?.type === "bool")
    return (
      <Select
        aria-label="取值"
        size="sm"
        className="w-28"
        selectedKeys={v === true ? ["true"] : v === false ? ["false"] : []}
        onSelectionChange={(k) => onChange(one(k) === "true")}
      >
        <SelectItem key="true">是</SelectItem>
        <SelectItem key="false">否</SelectItem>
      </Select>
    );
  if (c.op === "between") {
    const pair = Array.isArray(v) ? v : [null, null];
    const side = (i: 0 | 1, text: string) => {
      const next = [pair[0] ?? null, pair[1] ?? null];
      next[i] = numberValue(text) ?? null;
      onChange(next as Condition["value"]);
    };
    return (
      <div className="flex items-center gap-1">
        <Input
          aria-label="最小"
          placeholder="最小"
          type="number"
          size="sm"
          className="w-24"
          value={pair[0] == null ? "" : String(pair[0])}
          onValueChange={(t) => side(0, t)}
        />
        <span>~</span>
        <Input
          aria-label="最大"
          placeholder="最大"
          type="number"
          size="sm"
          className="w-24"
          value={pair[1] == null ? "" : String(pair[1])}
          onValueChange={(t) => side(1, t)}
        />
      </div>
    );
  }
  const list = Array.isArray(v) ? v.map(String) : [];
  if ((c.op === "in" || c.op === "not_in") && d?.options)
    return (
      <Select
        aria-label="取值"
        size="sm"
        selectionMode="multiple"
        className="min-w-40 flex-1"
        selectedKeys={list}
        onSelectionChange={(k) => onChange(k === "all" ? d.options!.map((o) => o.value) : ([...k] as string[]))}
      >
        {d.options.map((o) => (
          <SelectItem key={o.value}>{o.label}</SelectItem>
        ))}
      </Select>
    );
  if (c.op === "in" || c.op === "not_in" || Array.isArray(v))
    return (
      <div className="min-w-40 flex-1">
        <TagInput label="取值列表" value={list} onChange={(tags) => onChange(tags)} placeholder="输入后回车" />
      </div>
    );
  if (d?.options)
    return (
      <Select
        aria-label="取值"
        size="sm"
        className="min-w-32 flex-1"
        selectedKeys={typeof v === "string" ? [v] : []}
        onSelectionChange={(k) => onChange(one(k))}
      >
        {d.options.map((o) => (
          <SelectItem key={o.value} classNames={o.color ? { title: OPTION_TEXT[o.color] } : undefined}>
            {o.label}
          </SelectItem>
        ))}
      </Select>
    );
  if (d?.type === "number")
    return (
      <Input
        aria-label="数值"
        placeholder="数值"
        type="number"
        size="sm"
        className="w-32"
        value={typeof v === "number" ? String(v) : ""}
        onValueChange={(t) => onChange(numberValue(t))}
      />
    );
  return (
    <Input
      aria-label="输入值"
      placeholder="输入值"
      size="sm"
      className="min-w-32 flex-1"
      value={v == null ? "" : String(v)}
      onValueChange={(t) => onChange(t)}
    />
  );
}

function ConditionRow({
  c,
  onChange,
  onRemove,
}: {
  c: Condition;
  onChange: (c: Condition) => void;
  onRemove: () => void;
}) {
  const ops = operatorsFor(c.dim);
  // A loaded condition may use an operator the editor does not offer: keep showing it.
  const shown = ops.includes(c.op) ? ops : [...ops, c.op];
  return (
    <div data-testid="condition-row" className="flex flex-wrap items-center gap-2">
      <DimensionSelect value={c.dim} onChange={(dim) => onChange(changeDimension(c, dim))} />
      <Select
        aria-label="运算符"
        size="sm"
        className="w-36"
        selectedKeys={[c.op]}
        onSelectionChange={(k) => {
          const op = one(k);
          if (op) onChange(changeOperator(c, op));
        }}
      >
        {shown.map((op) => (
          <SelectItem key={op}>{OPERATORS[op] ?? op}</SelectItem>
        ))}
      </Select>
      <ValueEditor
        c={c}
        onChange={(value) => onChange(value === undefined ? { dim: c.dim, op: c.op } : { ...c, value })}
      />
      <Button isIconOnly size="sm" variant="light" aria-label="删除条件" onPress={onRemove}>
        <Trash2 size={14} />
      </Button>
    </div>
  );
}

export function OutcomeEditor({
  outcome,
  purpose,
  onChange,
  choices,
  compact,
}: {
  outcome: Outcome;
  purpose: string;
  onChange: (o: Outcome) => void;
  choices: Choices;
  compact?: boolean;
}) {
  const kinds = kindsOf(purpose);
  const kind = outcome.kind ?? "";
  const text = (key: "ref" | "url" | "reason" | "itemId", label: string, placeholder?: string) => (
    <Input
      label={label}
      placeholder={placeholder}
      size="sm"
      value={outcome[key] ?? ""}
      onValueChange={(t) => onChange({ ...outcome, [key]: t || undefined })}
    />
  );
  return (
    <div className={`flex flex-col gap-2 ${compact ? "" : "rounded-lg bg-default-50 p-2"}`}>
      <Select
        label="执行动作"
        size="sm"
        selectedKeys={kind && (kinds.includes(kind) || kind) ? [kind] : []}
        onSelectionChange={(k) => {
          const next = one(k);
          if (next) onChange({ kind: next });
        }}
      >
        {(kinds.includes(kind) || !kind ? kinds : [...kinds, kind]).map((k) => (
          <SelectItem key={k}>{kindLabel(k)}</SelectItem>
        ))}
      </Select>
      {kind === "experience" ? (
        <Select
          label="落地体验"
          size="sm"
          selectedKeys={outcome.ref ? [outcome.ref] : []}
          onSelectionChange={(k) => onChange({ ...outcome, ref: one(k) })}
        >
          {choices.experiences.map((e) => (
            <SelectItem key={e.id}>{e.name}</SelectItem>
          ))}
        </Select>
      ) : kind === "campaign" ? (
        <Select
          label="营销活动"
          size="sm"
          selectedKeys={outcome.ref ? [outcome.ref] : []}
          onSelectionChange={(k) => onChange({ ...outcome, ref: one(k) })}
        >
          {choices.campaigns.map((c) => (
            <SelectItem key={c.id}>{c.name ?? c.id}</SelectItem>
          ))}
        </Select>
      ) : kind === "redirect" ? (
        text("url", "跳转地址", "https://(须过企业白名单)")
      ) : kind === "deny" || kind === "challenge" ? (
        text("reason", "原因(可选)", "展示给消费者的说明")
      ) : kind === "catalog_item" ? (
        text("ref", "兑换品 ID")
      ) : kind === "price_override" ? (
        <div className="flex gap-2">
          {text("itemId", "兑换品 ID")}
          <Input
            label="积分价"
            type="number"
            size="sm"
            value={outcome.costPoints === undefined ? "" : String(outcome.costPoints)}
            onValueChange={(t) => {
              const n = numberValue(t);
              const { costPoints: _c, ...rest } = outcome;
              onChange(n === undefined ? rest : { ...rest, costPoints: n });
            }}
          />
        </div>
      ) : kind === "ai_decide" ? (
        text("ref", "提示词引用(可选)")
      ) : null}
    </div>
  );
}

export function RuleCard({
  rule,
  index,
  count,
  purpose,
  expanded,
  onToggle,
  onChange,
  onMove,
  onRemove,
  choices,
}: {
  rule: Rule;
  index: number;
  count: number;
  purpose: string;
  expanded: boolean;
  onToggle: () => void;
  onChange: (r: Rule) => void;
  onMove: (delta: -1 | 1) => void;
  onRemove: () => void;
  choices: Choices;
}) {
  const summary = rule.rollout ? `分流实验 · ${rule.rollout.splits.length} 组` : outcomeSummary(rule.outcome);
  const setCondition = (i: number, c: Condition) =>
    onChange({ ...rule, conditions: rule.conditions.map((x, j) => (j === i ? c : x)) });
  return (
    <section data-testid="rule" aria-label={`第 ${index + 1} 条规则`} className="rounded-lg border border-default-200">
      <button
        type="button"
        className="flex w-full items-center gap-2 p-3 text-left"
        aria-expanded={expanded}
        onClick={onToggle}
      >
        <Chip size="sm" variant="flat" color="primary">{`第 ${index + 1} 条`}</Chip>
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="truncate font-medium">{rule.desc?.trim() || "未命名规则"}</span>
          <span className="truncate text-xs text-default-500">{ruleSubtitle(rule, summary)}</span>
        </span>
        {expanded ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
      </button>
      {expanded ? (
        <div className="flex flex-col gap-3 border-t border-default-200 p-3">
          <div className="flex gap-2">
            <Button size="sm" variant="flat" isDisabled={index === 0} onPress={() => onMove(-1)}>
              上移
            </Button>
            <Button size="sm" variant="flat" isDisabled={index === count - 1} onPress={() => onMove(1)}>
              下移
            </Button>
            <Button size="sm" variant="bordered" color="danger" onPress={onRemove}>
              删除规则
            </Button>
          </div>
          <Input
            label="规则名称"
            size="sm"
            placeholder="给这条规则起个名,如「美国 iOS 新客 → 体验A」"
            value={rule.desc ?? ""}
            onValueChange={(desc) => onChange({ ...rule, desc })}
          />
          <div className="flex items-center gap-2 text-sm">
            <span>当满足</span>
            <Tabs
              aria-label="匹配方式"
              size="sm"
              selectedKey={rule.match}
              onSelectionChange={(k) => onChange({ ...rule, match: k === "any" ? "any" : "all" })}
            >
              <Tab key="all" title="全部条件" />
              <Tab key="any" title="任一条件" />
            </Tabs>
          </div>
          {rule.conditions.map((c, i) => (
            <ConditionRow
              key={i}
              c={c}
              onChange={(next) => setCondition(i, next)}
              onRemove={() => onChange({ ...rule, conditions: rule.conditions.filter((_x, j) => j !== i) })}
            />
          ))}
          <div>
            <Button
              size="sm"
              variant="light"
              onPress={() => onChange({ ...rule, conditions: [...rule.conditions, newCondition()] })}
            >
              添加条件
            </Button>
          </div>
          {rule.conditions.length === 0 ? (
            <p className="text-xs text-warning-600">无条件 = 全部命中(catch-all),请确认这是想要的。</p>
          ) : null}
          {rule.rollout ? (
            <p className="text-xs text-default-500">{`分流实验(salt ${rule.rollout.salt}):${rule.rollout.splits.map((s) => `${s.weight} → ${outcomeSummary(s.outcome)}`).join(";")}`}</p>
          ) : (
            <OutcomeEditor
              outcome={rule.outcome ?? {}}
              purpose={purpose}
              onChange={(outcome) => onChange({ ...rule, outcome })}
              choices={choices}
            />
          )}
        </div>
      ) : null}
    </section>
  );
}
