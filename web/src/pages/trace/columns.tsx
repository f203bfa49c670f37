// Table columns of the traceability centre and the inspection page.
import { Chip, Tooltip } from "@heroui/react";
import type { Anomaly } from "@/api/audit";
import type { RiskEvent } from "@/api/risk";
import { formatTime, formatValue, type TableColumnDef } from "@/kit";
import {
  actionColor,
  anomalyKindLabel,
  dispositionDisplay,
  reasonsText,
  subjectOf,
  tierColor,
  tierLabel,
  enforcementLabel,
} from "./inspection-logic";
import type { SkuTraceRow } from "./trace-logic";

export const SKU_COLUMNS: TableColumnDef<SkuTraceRow>[] = [
  { key: "label", label: "字段" },
  { key: "value", label: "值" },
];

export const ANOMALY_COLUMNS: TableColumnDef<Anomaly>[] = [
  { key: "token", label: "token", render: (a) => <span className="font-mono text-xs">{a.token}</span> },
  {
    key: "kind",
    label: "类型",
    render: (a) => (
      <Chip size="sm" color="warning" variant="flat">
        {anomalyKindLabel(a.kind)}
      </Chip>
    ),
  },
  {
    key: "detail",
    label: "详情",
    render: (a) => {
      const text = formatValue(a.detail);
      return (
        <Tooltip content={<span className="max-w-md break-all">{text}</span>}>
          <span className="block max-w-[22rem] truncate">{text}</span>
        </Tooltip>
      );
    },
  },
  { key: "ts", label: "时间", allowsSorting: true, render: (a) => formatTime(a.ts) },
];

function Outcome({ event }: { event: RiskEvent }) {
  if (!event.disposition) return <span className="text-default-400">未处置</span>;
  const d = dispositionDisplay(event.disposition);
  return (
    <span className="flex flex-wrap items-center gap-1 text-xs">
      <Tooltip content={event.disposedBy ? `处置人 ${event.disposedBy}` : "已处置"}>
        <Chip size="sm" color={d.color} variant="flat">
          {d.shown}
        </Chip>
      </Tooltip>
      {event.disposedAt !== undefined && event.disposedAt !== null ? (
        <span>· {formatTime(event.disposedAt)}</span>
      ) : null}
      {event.disposedReason ? <span>· 原因:{event.disposedReason}</span> : null}
    </span>
  );
}

export const RISK_COLUMNS: TableColumnDef<RiskEvent>[] = [
  { key: "subject", label: "对象", render: (e) => <span className="font-mono text-xs">{subjectOf(e)}</span> },
  {
    key: "score",
    label: "评分",
    align: "end",
    allowsSorting: true,
    render: (e) => <span className="font-mono">{e.score}</span>,
  },
  {
    key: "tier",
    label: "分档",
    render: (e) => (
      <Tooltip content={e.tier}>
        <Chip size="sm" color={tierColor(e.tier)} variant="flat">
          {tierLabel(e.tier)}
        </Chip>
      </Tooltip>
    ),
  },
  {
    key: "action",
    label: "处置",
    render: (e) => (
      <Tooltip content={e.action}>
        <Chip size="sm" color={actionColor(e.action)} variant="flat">
          {enforcementLabel(e.action)}
        </Chip>
      </Tooltip>
    ),
  },
  {
    key: "reasons",
    label: "原因",
    render: (e) => {
      const text = reasonsText(e.reasons);
      return (
        <Tooltip content={text}>
          <span className="block max-w-[16rem] truncate">{text}</span>
        </Tooltip>
      );
    },
  },
  { key: "disposition", label: "处置结果", render: (e) => <Outcome event={e} /> },
  { key: "ts", label: "时间", allowsSorting: true, render: (e) => formatTime(e.ts) },
];
