import { Button, Chip, Input, Select, SelectItem } from "@heroui/react";
import { Plus, Trash2 } from "lucide-react";
import { TagInput } from "@/kit";
import { OPERATORS, QUICK_TAGS, type ConditionDraft, type Op, type RuleDraft } from "./segment-logic";

export function RuleEditor({ value: d, onChange }: { value: RuleDraft; onChange: (d: RuleDraft) => void }) {
  const set = (patch: Partial<RuleDraft>) => onChange({ ...d, ...patch });
  const setCond = (i: number, patch: Partial<ConditionDraft>) =>
    set({ conds: d.conds.map((c, k) => (k === i ? { ...c, ...patch } : c)) });
  return (
    <div className="flex flex-col gap-3">
      <TagInput label="含全部标签(AND)" placeholder="回车/逗号添加" value={d.all} onChange={(all) => set({ all })} />
      <TagInput label="任一标签(OR)" placeholder="回车/逗号添加" value={d.any} onChange={(any) => set({ any })} />
      <TagInput label="排除标签(NOT)" placeholder="回车/逗号添加" value={d.none} onChange={(none) => set({ none })} />
      <div className="flex flex-wrap items-center gap-1.5 text-xs text-default-600">
        <span>常用 RFM 标签:</span>
        {QUICK_TAGS.map((t) => (
          <Chip
            key={t}
            as="button"
            size="sm"
            variant="flat"
            className="cursor-pointer"
            aria-label={`添加 ${t} 到任一标签`}
            onClick={() => (d.any.includes(t) ? undefined : set({ any: [...d.any, t] }))}
          >
            {t}
          </Chip>
        ))}
      </div>
      <div className="flex flex-col gap-2">
        <div className="flex items-center justify-between">
          <span className="text-sm">属性条件(profile.attrs,全部 AND)</span>
          <Button
            size="sm"
            variant="flat"
            startContent={<Plus size={14} />}
            onPress={() => set({ conds: [...d.conds, { path: "", op: "eq", value: "" }] })}
          >
            加条件
          </Button>
        </div>
        {d.conds.length === 0 ? <p className="text-xs text-default-500">无属性条件,仅按标签匹配。</p> : null}
        {d.conds.map((c, i) => (
          <div key={i} className="flex items-center gap-2">
            <Input
              variant="bordered"
              size="sm"
              aria-label={`条件 ${i + 1} 字段`}
              placeholder="字段如 lastBasket.itemCount"
              value={c.path}
              onValueChange={(path) => setCond(i, { path })}
            />
            <Select
              variant="bordered"
              size="sm"
              aria-label={`条件 ${i + 1} 运算`}
              className="w-40 shrink-0"
              selectedKeys={[c.op]}
              disallowEmptySelection
              onSelectionChange={(keys) => setCond(i, { op: String(Array.from(keys)[0] ?? c.op) as Op })}
            >
              {OPERATORS.map((o) => (
                <SelectItem key={o.key}>{o.label}</SelectItem>
              ))}
            </Select>
            {c.op === "exists" ? null : (
              <Input
                variant="bordered"
                size="sm"
                aria-label={`条件 ${i + 1} 值`}
                placeholder={c.op === "in" ? "逗号分隔" : "值"}
                value={c.value}
                onValueChange={(value) => setCond(i, { value })}
              />
            )}
            <Button
              isIconOnly
              size="sm"
              variant="light"
              aria-label="删除条件"
              onPress={() => set({ conds: d.conds.filter((_, k) => k !== i) })}
            >
              <Trash2 size={14} />
            </Button>
          </div>
        ))}
      </div>
    </div>
  );
}
