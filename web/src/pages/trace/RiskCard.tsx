import { Chip, Tooltip, type SortDescriptor } from "@heroui/react";
import { Siren } from "lucide-react";
import { useMemo, useState } from "react";
import { disposeRiskEvent, type RiskEvent } from "../../api/risk";
import { AlertPair, Card, DataTable, formatTime, useConfirm, type RowAction, type TableColumnDef } from "../../kit";
import type { Detail } from "./DetailModal";
import {
  DISPOSITIONS,
  actionColor,
  dispositionDisplay,
  pageCount,
  pageSlice,
  reasonsText,
  riskDetail,
  sortRows,
  subjectOf,
  tierColor,
  type SortSpec,
} from "./inspection-logic";

export interface RiskCardProps {
  events: RiskEvent[];
  onChanged: () => Promise<void>;
  onError: (message: string) => void;
  onOpen: (detail: Detail) => void;
}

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

const COLUMNS: TableColumnDef<RiskEvent>[] = [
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
      <Chip size="sm" color={tierColor(e.tier)} variant="flat">
        {e.tier}
      </Chip>
    ),
  },
  {
    key: "action",
    label: "处置",
    render: (e) => (
      <Chip size="sm" color={actionColor(e.action)} variant="flat">
        {e.action}
      </Chip>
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

export function RiskCard({ events, onChanged, onError, onOpen }: RiskCardProps) {
  const { confirm, dialog } = useConfirm();
  const [sort, setSort] = useState<SortSpec>({ column: "ts", direction: "descending" });
  const [page, setPage] = useState(1);
  const [success, setSuccess] = useState("");
  const sorted = useMemo(
    () => sortRows(events, sort, (e, c) => (e as unknown as Record<string, unknown>)[c]),
    [events, sort],
  );
  const pages = pageCount(sorted.length);
  const current = Math.min(page, pages);

  const dispose = async (event: RiskEvent, key: (typeof DISPOSITIONS)[number]["key"]) => {
    const d = DISPOSITIONS.find((x) => x.key === key)!;
    const subject = subjectOf(event);
    const blacklist = key === "blacklist";
    const answer = await confirm({
      title: `${d.menu}?`,
      body: `对象 ${subject} · 评分 ${event.score} · 分档 ${event.tier} · 当前处置 ${event.action}`,
      confirmText: d.menu,
      tone: blacklist ? "danger" : "primary",
      reasonRequired: blacklist,
      reasonLabel: blacklist ? "处置原因" : undefined,
    });
    if (!answer) return;
    try {
      await disposeRiskEvent(event.id, key, answer.reason);
      setSuccess(`已对 ${subject} 执行「${d.menu}」处置。`);
      await onChanged();
    } catch (e) {
      setSuccess("");
      onError(e instanceof Error ? e.message : String(e));
    }
  };

  const actions: RowAction<RiskEvent>[] = DISPOSITIONS.map((d) => ({
    key: d.key,
    label: d.menu,
    tone: d.key === "blacklist" ? "danger" : undefined,
    isDisabled: (e) => !!e.disposition,
    onAction: (e) => void dispose(e, d.key),
  }));

  return (
    <Card title={`风险事件(${events.length})`} icon={<Siren size={16} />}>
      <div className="flex flex-col gap-3">
        <AlertPair success={success} onClose={() => setSuccess("")} />
        <DataTable
          ariaLabel="风险事件"
          isCompact
          isStriped
          columns={COLUMNS}
          items={pageSlice(sorted, current)}
          rowKey={(e) => e.id}
          rowActions={actions}
          sortDescriptor={sort as SortDescriptor}
          onSortChange={(d) => setSort({ column: String(d.column), direction: d.direction ?? "ascending" })}
          page={current}
          totalPages={pages}
          onPageChange={setPage}
          onRowOpen={(e) => onOpen({ subtitle: subjectOf(e), value: riskDetail(e) })}
          emptyTitle="暂无风险事件"
          emptyHint="风控引擎评分命中阈值后,事件(评分/分档/处置)会列在这里。"
        />
      </div>
      {dialog}
    </Card>
  );
}
