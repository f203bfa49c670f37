import { type SortDescriptor } from "@heroui/react";
import { REASON_MAX_CHARS } from "@contract/limits.ts";
import { Siren } from "lucide-react";
import { useMemo, useState } from "react";
import type { RiskEvent } from "@/api/risk";
import { AlertPair, Card, DataTable, useConfirm, type RowAction } from "@/kit";
import { RISK_COLUMNS } from "./columns";
import type { Detail } from "./DetailModal";
import {
  DISPOSITIONS,
  enforcementLabel,
  pageCount,
  pageSlice,
  riskDetail,
  sortRows,
  subjectOf,
  tierLabel,
  type SortSpec,
} from "./inspection-logic";
import type { DisposeAction } from "./useInspection";

export interface RiskCardProps {
  events: RiskEvent[];
  /** Its failures show in the page's alert, its successes here. */
  dispose: DisposeAction;
  onOpen: (detail: Detail) => void;
}

export function RiskCard({ events, dispose, onOpen }: RiskCardProps) {
  const { confirm, dialog } = useConfirm();
  const [sort, setSort] = useState<SortSpec>({ column: "ts", direction: "descending" });
  const [page, setPage] = useState(1);
  const sorted = useMemo(
    () => sortRows(events, sort, (e, c) => (e as unknown as Record<string, unknown>)[c]),
    [events, sort],
  );
  const pages = pageCount(sorted.length);
  const current = Math.min(page, pages);

  const choose = async (event: RiskEvent, d: (typeof DISPOSITIONS)[number]) => {
    const blacklist = d.key === "blacklist";
    await confirm({
      title: `${d.menu}?`,
      body: `对象 ${subjectOf(event)} · 评分 ${event.score} · 分档 ${tierLabel(event.tier)} · 当前处置 ${enforcementLabel(event.action)}`,
      confirmText: d.menu,
      tone: blacklist ? "danger" : "primary",
      reasonRequired: blacklist,
      reasonLabel: blacklist ? "处置原因" : undefined,
      reasonMax: blacklist ? REASON_MAX_CHARS : undefined,
      onConfirm: (r) => dispose.attempt({ event, action: d.key, reason: r.reason }),
    });
  };

  const actions: RowAction<RiskEvent>[] = DISPOSITIONS.map((d) => ({
    key: d.key,
    label: d.menu,
    tone: d.key === "blacklist" ? "danger" : undefined,
    isDisabled: (e) => !!e.disposition,
    onAction: (e) => void choose(e, d),
  }));

  return (
    <Card title={`风险事件(${events.length})`} icon={<Siren size={16} />}>
      <div className="flex flex-col gap-3">
        <AlertPair success={dispose.alerts.props.success} onClose={dispose.alerts.clear} />
        <DataTable
          ariaLabel="风险事件"
          isCompact
          isStriped
          columns={RISK_COLUMNS}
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
