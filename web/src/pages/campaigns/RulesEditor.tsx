import { Input, Select, SelectItem } from "@heroui/react";
import type { AudienceSegment } from "@/api/audienceSegments";
import { wholeOrBlank, type RulesForm } from "./campaign-logic";
import { NumberField } from "./NumberField";
import { useSegmentsFailed } from "./useCampaigns";

export interface RulesEditorProps {
  value: RulesForm;
  onChange: (f: RulesForm) => void;
  segments: AudienceSegment[];
  /** The inventory cap is set on creation only. */
  withInventory?: boolean;
}

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <fieldset className="flex flex-col gap-2">
      <legend className="mb-1 text-xs font-semibold text-default-600">{title}</legend>
      {children}
    </fieldset>
  );
}

export function RulesEditor({ value: f, onChange, segments, withInventory }: RulesEditorProps) {
  const segmentsFailed = useSegmentsFailed();
  const set = (patch: Partial<RulesForm>) => onChange({ ...f, ...patch });
  return (
    <div className="flex flex-col gap-4">
      <p className="text-xs text-default-500">投放规则均为可选;不填即不限制。</p>
      <Section title="时间窗">
        <div className="grid grid-cols-2 gap-3">
          <Input
            variant="bordered"
            size="sm"
            type="date"
            label="开始日期"
            value={f.start}
            onValueChange={(start) => set({ start })}
          />
          <Input
            variant="bordered"
            size="sm"
            type="date"
            label="结束日期"
            value={f.end}
            onValueChange={(end) => set({ end })}
          />
          <NumberField
            variant="bordered"
            size="sm"
            label="每日起(时)"
            min={0}
            max={23}
            value={f.startHour}
            parse={wholeOrBlank}
            onChange={(startHour) => set({ startHour })}
          />
          <NumberField
            variant="bordered"
            size="sm"
            label="每日止(时)"
            min={0}
            max={24}
            value={f.endHour}
            parse={wholeOrBlank}
            onChange={(endHour) => set({ endHour })}
          />
        </div>
        <p className="text-xs text-default-500">如 9–18 仅工作时段可参与</p>
      </Section>
      <Section title="投放地区">
        <Input
          variant="bordered"
          size="sm"
          label="允许的 ISO 国家码(逗号分隔,留空=不限)"
          placeholder="如 US, GB, MX"
          value={f.countries}
          onValueChange={(countries) => set({ countries })}
        />
      </Section>
      <Section title="目标人群(分群)">
        {segmentsFailed ? (
          <p className="text-xs text-danger">分群列表加载失败,暂不能圈定人群。</p>
        ) : segments.length === 0 ? (
          <p className="text-xs text-default-500">暂无可引用分群;在「分群 / 打标」建分群后可在此圈定人群。</p>
        ) : (
          <Select
            variant="bordered"
            size="sm"
            aria-label="目标分群"
            selectionMode="multiple"
            placeholder="选择一个或多个分群(留空=全体)"
            selectedKeys={f.segments}
            onSelectionChange={(keys) => set({ segments: Array.from(keys).map(String) })}
          >
            {segments.map((s) => (
              <SelectItem key={s.id}>{s.name}</SelectItem>
            ))}
          </Select>
        )}
      </Section>
      <Section title="参与频次上限">
        <div className="grid grid-cols-2 gap-3">
          <NumberField
            variant="bordered"
            size="sm"
            label="每人累计(空=不限)"
            min={0}
            value={f.perPerson}
            parse={wholeOrBlank}
            onChange={(perPerson) => set({ perPerson })}
          />
          <NumberField
            variant="bordered"
            size="sm"
            label="每人每日(空=不限)"
            min={0}
            value={f.perDay}
            parse={wholeOrBlank}
            onChange={(perDay) => set({ perDay })}
          />
        </div>
      </Section>
      {withInventory ? (
        <Section title="库存上限">
          <NumberField
            variant="bordered"
            size="sm"
            label="发奖总量(空=不限)"
            min={0}
            value={f.inventory}
            parse={wholeOrBlank}
            onChange={(inventory) => set({ inventory })}
          />
        </Section>
      ) : null}
    </div>
  );
}
