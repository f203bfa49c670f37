import { Button, Input, Popover, PopoverContent, PopoverTrigger } from "@heroui/react";
import { CalendarDays } from "lucide-react";
import { useState } from "react";
import {
  PRESET_LABELS,
  addDays,
  canApplyCustom,
  customRange,
  presetRange,
  rangeLabel,
  type DateRange,
} from "./dateRange";

export interface DateRangePickerProps {
  value: DateRange;
  onChange: (range: DateRange) => void;
}

const PRESETS = ["today", "7d", "30d", "mtd"] as const;

export function DateRangePicker({ value, onChange }: DateRangePickerProps) {
  const [open, setOpen] = useState(false);
  const [start, setStart] = useState(value.preset === "custom" ? value.from : "");
  const [end, setEnd] = useState(value.preset === "custom" ? addDays(value.to, -1) : "");
  const report = (r: DateRange) => {
    setOpen(false);
    onChange(r);
  };
  return (
    <Popover isOpen={open} onOpenChange={setOpen} placement="bottom-end">
      <PopoverTrigger>
        <Button size="sm" variant="flat" startContent={<CalendarDays size={14} />}>
          {rangeLabel(value)}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-64 p-2">
        <div className="flex w-full flex-col gap-1">
          {PRESETS.map((p) => (
            <Button
              key={p}
              size="sm"
              variant={value.preset === p ? "flat" : "light"}
              color={value.preset === p ? "primary" : "default"}
              className="justify-start"
              onPress={() => report(presetRange(p))}
            >
              {PRESET_LABELS[p]}
            </Button>
          ))}
          <div className="mt-2 border-t border-divider pt-2 text-xs font-medium text-default-500">自定义区间</div>
          <Input type="date" size="sm" label="开始日期" value={start} max={end || undefined} onValueChange={setStart} />
          <Input type="date" size="sm" label="结束日期" value={end} min={start || undefined} onValueChange={setEnd} />
          <Button
            size="sm"
            color="primary"
            isDisabled={!canApplyCustom(start, end)}
            onPress={() => report(customRange(start, end))}
          >
            应用自定义区间
          </Button>
        </div>
      </PopoverContent>
    </Popover>
  );
}
