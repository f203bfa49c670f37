import {
  Accordion,
  AccordionItem,
  Button,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerFooter,
  DrawerHeader,
  Input,
  Tab,
  Tabs,
  type SortDescriptor,
} from "@heroui/react";
import { RefreshCw, Search } from "lucide-react";
import { useState } from "react";
import type { Receipt } from "@/api/receipts";
import {
  AlertPair,
  Card,
  DataTable,
  PageFrame,
  StateView,
  errorText,
  localTime,
  tableQuery,
  useAlertPair,
  type TableColumnDef,
} from "@/kit";
import { DecisionButtons, RiskBar, RiskGauge, StatusChip } from "./ReceiptParts";
import { STATUS_TABS, allListPage, pageOf, parsedFields, parsedPreview, sortQueue } from "./receipt-logic";
import { useAllReceipts, useDecision, useLookup, useReviewQueue } from "./useReceipts";

const DESCRIPTION = "人工复核队列:看解析字段/反欺诈分 → 通过(补发奖+回灌)/驳回。F 域 C3/M12。";

function Fields({ receipt }: { receipt: Receipt }) {
  const fields = parsedFields(receipt);
  const items = (
    <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
      {fields.map(([k, v]) => (
        <div key={k} className="contents">
          <dt className="text-default-500">{k}</dt>
          <dd className="break-all">{v}</dd>
        </div>
      ))}
    </dl>
  );
  if (fields.length === 0) return <p className="text-sm text-default-500">无解析字段</p>;
  if (fields.length > 6) {
    return (
      <Accordion isCompact>
        <AccordionItem key="fields" title={`解析字段(${fields.length})`}>
          {items}
        </AccordionItem>
      </Accordion>
    );
  }
  return (
    <div className="flex flex-col gap-1">
      <span className="text-xs font-semibold text-default-600">解析字段</span>
      {items}
    </div>
  );
}

const receiptCell = (r: Receipt) => (
  <div className="flex flex-col">
    <span className="font-mono text-xs">{r.id}</span>
    <span className="text-xs text-default-500">{parsedPreview(r)}</span>
  </div>
);

export default function ReceiptsPage() {
  const banner = useAlertPair();
  const [detail, setDetail] = useState<Receipt | null>(null);
  const decision = useDecision(banner, () => setDetail(null));
  const queue = useReviewQueue();
  const [sort, setSort] = useState<SortDescriptor>({ column: "fraudScore", direction: "descending" });
  const [queuePage, setQueuePage] = useState(1);
  const [status, setStatus] = useState("");
  const [page, setPage] = useState(1);
  const all = useAllReceipts(page, status);
  const [lookupText, setLookupText] = useState("");
  const [lookupId, setLookupId] = useState<string | null>(null);
  const lookup = useLookup(lookupId);

  const sorted = sortQueue(
    queue.data ?? [],
    sort.column === "ts" ? "ts" : "fraudScore",
    sort.direction !== "ascending",
  );
  const queueView = pageOf(sorted, queuePage);
  const allView = allListPage(all.data ?? [], page);
  const decide = (r: Receipt, d: "approve" | "reject") => void decision.decide(r, d);

  const queueColumns: TableColumnDef<Receipt>[] = [
    { key: "id", label: "小票", render: receiptCell },
    { key: "status", label: "状态", render: (r) => <StatusChip status={r.status} /> },
    { key: "fraudScore", label: "风险分", allowsSorting: true, render: (r) => <RiskGauge score={r.fraudScore} /> },
    {
      key: "ts",
      label: "时间",
      allowsSorting: true,
      render: (r) => <span className="text-xs">{localTime(r.ts)}</span>,
    },
    {
      key: "actions",
      label: "操作",
      render: (r) => <DecisionButtons receipt={r} onDecide={decide} busy={decision.busy} compact />,
    },
  ];
  const allColumns: TableColumnDef<Receipt>[] = [
    { key: "id", label: "小票", render: receiptCell },
    { key: "status", label: "状态", render: (r) => <StatusChip status={r.status} /> },
    { key: "fraudScore", label: "风险分", render: (r) => <RiskGauge score={r.fraudScore} /> },
    { key: "rejectReason", label: "驳回原因", render: (r) => <span className="text-xs">{r.rejectReason || "—"}</span> },
    { key: "ts", label: "时间", render: (r) => <span className="text-xs">{localTime(r.ts)}</span> },
    {
      key: "actions",
      label: "操作",
      render: (r) =>
        r.status === "review" ? (
          <DecisionButtons receipt={r} onDecide={decide} busy={decision.busy} compact />
        ) : (
          <Button size="sm" variant="light" onPress={() => setDetail(r)}>
            详情
          </Button>
        ),
    },
  ];
  const detailAction = [{ key: "detail", label: "查看详情", onAction: (r: Receipt) => setDetail(r) }];
  const search = () => {
    const id = lookupText.trim();
    if (id) setLookupId(id);
  };

  return (
    <PageFrame title="小票复核" description={DESCRIPTION}>
      {decision.dialog}
      <AlertPair {...banner.props} />
      <Card
        title={queue.isSuccess ? `待复核队列(${sorted.length})` : "待复核队列"}
        actions={
          <Button size="sm" variant="flat" startContent={<RefreshCw size={14} />} onPress={() => void queue.refetch()}>
            刷新
          </Button>
        }
      >
        {queue.isPending ? (
          <StateView state="loading" loadingLabel="加载小票复核队列…" />
        ) : (
          <DataTable
            ariaLabel="待复核队列"
            isCompact
            columns={queueColumns}
            rowKey={(r) => r.id}
            {...tableQuery(queue)}
            items={queueView.items}
            rowActions={detailAction}
            sortDescriptor={sort}
            onSortChange={(d) => {
              setSort(d);
              setQueuePage(1);
            }}
            page={queueView.page}
            totalPages={queueView.totalPages}
            onPageChange={setQueuePage}
            emptyTitle="暂无待复核小票"
            emptyHint="消费者上传小票后,待人工复核的会在此排队。"
          />
        )}
      </Card>
      <Card
        title="全部小票"
        actions={
          <Button size="sm" variant="flat" startContent={<RefreshCw size={14} />} onPress={() => void all.refetch()}>
            刷新
          </Button>
        }
      >
        <Tabs
          aria-label="小票状态"
          size="sm"
          selectedKey={status || "all"}
          onSelectionChange={(k) => {
            setStatus(k === "all" ? "" : String(k));
            setPage(1);
          }}
        >
          {STATUS_TABS.map((t) => (
            <Tab key={t.key || "all"} title={t.label} />
          ))}
        </Tabs>
        <div className="mt-3">
          <DataTable
            ariaLabel="全部小票"
            isCompact
            columns={allColumns}
            rowKey={(r) => r.id}
            {...tableQuery(all)}
            items={allView.items}
            rowActions={detailAction}
            page={page}
            totalPages={allView.totalPages}
            onPageChange={setPage}
            emptyTitle="暂无小票"
            emptyHint="切换上方状态筛选查看不同阶段的小票。"
          />
        </div>
      </Card>
      <Card title="按 ID 查小票">
        <div className="flex items-end gap-2">
          <Input
            variant="bordered"
            size="sm"
            label="小票 id"
            value={lookupText}
            onValueChange={setLookupText}
            onKeyDown={(e) => {
              if (e.key === "Enter") search();
            }}
          />
          <Button startContent={<Search size={14} />} onPress={search}>
            查询
          </Button>
        </div>
        {lookupId === null ? null : lookup.isPending ? (
          <StateView state="loading" />
        ) : lookup.isError ? (
          <StateView state="error" errorMessage={errorText(lookup.error)} onRetry={() => void lookup.refetch()} />
        ) : lookup.data ? (
          <section aria-label="查询结果" className="mt-4 flex flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-mono text-sm">{lookup.data.id}</span>
              <StatusChip status={lookup.data.status} />
              <span className="text-xs text-default-500">{localTime(lookup.data.ts)}</span>
            </div>
            <RiskBar score={lookup.data.fraudScore} />
            <Fields receipt={lookup.data} />
            {lookup.data.rejectReason ? (
              <p className="text-sm text-danger">{`驳回原因:${lookup.data.rejectReason}`}</p>
            ) : null}
            <DecisionButtons receipt={lookup.data} onDecide={decide} busy={decision.busy} />
          </section>
        ) : null}
      </Card>
      <Drawer isOpen={detail !== null} onClose={() => setDetail(null)} placement="right" size="md">
        <DrawerContent>
          {detail ? (
            <>
              <DrawerHeader className="flex flex-col gap-1">
                <span>小票详情</span>
                <span className="flex items-center gap-2 text-xs font-normal text-default-500">
                  <StatusChip status={detail.status} />
                  {`${detail.id} · ${localTime(detail.ts)}`}
                </span>
              </DrawerHeader>
              <DrawerBody className="flex flex-col gap-3">
                <RiskBar score={detail.fraudScore} />
                <Fields receipt={detail} />
                {detail.rejectReason ? (
                  <p className="text-sm text-danger">{`驳回原因:${detail.rejectReason}`}</p>
                ) : null}
              </DrawerBody>
              <DrawerFooter>
                <Button variant="light" onPress={() => setDetail(null)}>
                  关闭
                </Button>
                <DecisionButtons receipt={detail} onDecide={decide} busy={decision.busy} />
              </DrawerFooter>
            </>
          ) : null}
        </DrawerContent>
      </Drawer>
    </PageFrame>
  );
}
