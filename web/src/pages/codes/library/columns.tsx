import { Chip, Snippet } from "@heroui/react";
import type { Code, Scan } from "../../../api/codes";
import type { TraceNode } from "../../../api/trace";
import { channelName, formatTime, stageDisplay, type TableColumnDef } from "../../../kit";
import { libraryStatus, libraryTypeLabel } from "../shared/codeTypes";
import { deviceOf, placeOf, rawPlaceOf } from "../shared/format";

/** The library's codes; `skuName` names the SKU a code is bound to, when it is known. */
export const codeColumns = (skuName: (ref: string) => string | undefined): TableColumnDef<Code>[] => [
  {
    key: "token",
    label: "token",
    render: (c) => (
      <Snippet
        size="sm"
        variant="bordered"
        hideSymbol
        hideCopyButton
        title="打开码详情"
        className="cursor-pointer font-mono"
      >
        {c.token}
      </Snippet>
    ),
  },
  {
    key: "status",
    label: "状态",
    render: (c) => {
      const s = libraryStatus(c.status);
      return (
        <Chip size="sm" variant="flat" color={s.color} title={s.title}>
          {s.label}
        </Chip>
      );
    },
  },
  {
    key: "resolutionType",
    label: "用途",
    render: (c) => (
      <Chip size="sm" variant="flat">
        {libraryTypeLabel(c.resolutionType)}
      </Chip>
    ),
  },
  {
    key: "targetRef",
    label: "目标",
    render: (c) => {
      const name = c.targetRef && c.resolutionType === "sku" ? skuName(c.targetRef) : undefined;
      return name ? <span title={c.targetRef}>{name}</span> : c.targetRef || "—";
    },
  },
  {
    key: "segmentPrefix",
    label: "号段",
    render: (c) => (
      <Chip size="sm" variant="flat" color="primary" className="font-mono">
        {c.segmentPrefix ?? "—"}
      </Chip>
    ),
  },
  {
    key: "batchId",
    label: "批次",
    render: (c) => (c.batchId ? <span className="font-mono text-xs">{c.batchId}</span> : "—"),
  },
];

/** A code's scans on the detail page. */
export const SCAN_COLUMNS: TableColumnDef<Scan>[] = [
  { key: "ts", label: "时间", render: (s) => formatTime(s.ts) },
  {
    key: "channel",
    label: "渠道",
    render: (s) => (s.channel ? <span title={s.channel}>{channelName(s.channel)}</span> : "—"),
  },
  { key: "geo", label: "地理", render: (s) => <span title={rawPlaceOf(s.geo)}>{placeOf(s.geo)}</span> },
  { key: "device", label: "设备", render: (s) => deviceOf(s.device) },
];

/** A code's trace chain on the detail page: the stage with its note, and the time. */
export const TRACE_COLUMNS: TableColumnDef<TraceNode>[] = [
  {
    key: "stage",
    label: "阶段",
    render: (n) => {
      const note = n.data?.note;
      return typeof note === "string" ? `${stageDisplay(n.stage).label} · ${note}` : stageDisplay(n.stage).label;
    },
  },
  { key: "ts", label: "时间", align: "end", render: (n) => formatTime(n.ts) },
];
