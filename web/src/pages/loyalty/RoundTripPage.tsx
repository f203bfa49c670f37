import { Button, Chip, Input, Select, SelectItem, type SortDescriptor } from "@heroui/react";
import { BadgePercent, ListChecks, RefreshCw, Send, TicketX } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import type { RoundTripCode } from "@/api/loyalty";
import {
  AlertPair,
  Card,
  CopySnippet,
  DataTable,
  MiniBarChart,
  PageFrame,
  StatTile,
  formatTime,
  tableQuery,
  useAlertPair,
  useMessageGroup,
  useConfirm,
  type TableColumnDef,
} from "@/kit";
import {
  ROUND_TRIP_PAGE_SIZE,
  clampPage,
  discountAmount,
  discountProblem,
  faceValue,
  redemptionFigures,
  redemptionText,
  roundTripStatus,
  sevenDayBars,
  sortCodes,
  wholeOr,
  type DiscountKind,
  type SortColumn,
} from "./loyalty-logic";
import { useIssue, useRoundTripList, useVoidCode } from "./useRoundTrip";

const DESCRIPTION = "签发折扣码(可绑画像)→ 推店 → 消费者复购核销回写 + 复购回灌。L/07 接缝。";

function IssueCard({ onIssue, busy, alerts }: IssueCardProps) {
  const [kind, setKind] = useState<DiscountKind>("percent");
  const [amount, setAmount] = useState("10");
  const [profileId, setProfileId] = useState("");
  const [days, setDays] = useState("30");
  const problem = discountProblem(kind, amount);
  const n = discountAmount(amount);
  const value = n !== undefined ? faceValue(kind, n) : "—";
  const issue = () => {
    if (problem || n === undefined) return;
    const expiresDays = wholeOr(days, 0);
    void onIssue({
      value: faceValue(kind, n),
      profileId: profileId.trim() || undefined,
      expiresDays: expiresDays > 0 ? expiresDays : undefined,
    });
  };
  return (
    <Card title="签发折扣码" icon={<BadgePercent size={16} />} accent>
      <div className="flex flex-col gap-3">
        <Select
          size="sm"
          label="折扣类型"
          selectedKeys={[kind]}
          disallowEmptySelection
          onSelectionChange={(keys) => {
            const key = Array.from(keys)[0];
            if (key === "percent" || key === "fixed") setKind(key);
          }}
        >
          <SelectItem key="percent">百分比折扣(%)</SelectItem>
          <SelectItem key="fixed">固定减额(货币)</SelectItem>
        </Select>
        <Input
          size="sm"
          type="number"
          min={0}
          max={kind === "percent" ? 100 : undefined}
          label={kind === "percent" ? "折扣力度" : "减额数值"}
          endContent={<span className="text-xs text-default-500">{kind === "percent" ? "%" : "货币"}</span>}
          value={amount}
          onValueChange={setAmount}
          isInvalid={amount.trim() !== "" && !!problem}
          errorMessage={amount.trim() !== "" ? problem : undefined}
        />
        <div className="text-sm text-default-600">
          将签发面额:<span className="font-mono font-semibold">{value}</span>
        </div>
        <Input size="sm" label="绑定画像 profileId(可选)" value={profileId} onValueChange={setProfileId} />
        <Input size="sm" type="number" min={0} label="有效天数" value={days} onValueChange={setDays} />
        <div>
          <Button
            color="primary"
            size="sm"
            startContent={<Send size={14} />}
            isDisabled={!!problem}
            isLoading={busy}
            onPress={issue}
          >
            签发并推店
          </Button>
        </div>
        <AlertPair {...alerts.props} />
      </div>
    </Card>
  );
}

interface IssueCardProps {
  onIssue: (req: { value: string; profileId?: string; expiresDays?: number }) => Promise<unknown>;
  busy: boolean;
  alerts: ReturnType<typeof useAlertPair>;
}

export default function RoundTripPage() {
  const pageAlerts = useAlertPair();
  const cardAlerts = useAlertPair();
  const [filterText, setFilterText] = useState("");
  const [profileId, setProfileId] = useState("");
  const [sort, setSort] = useState<SortDescriptor>({ column: "issuedAt", direction: "descending" });
  const [page, setPage] = useState(1);
  const list = useRoundTripList(profileId);
  // Issuing and voiding report in two places; one outcome is shown at a time.
  const messages = useMessageGroup();
  useEffect(() => messages.join(pageAlerts.clear), [messages, pageAlerts.clear]);
  useEffect(() => messages.join(cardAlerts.clear), [messages, cardAlerts.clear]);
  const issue = useIssue(pageAlerts, cardAlerts, messages);
  const voiding = useVoidCode(pageAlerts, messages);
  const { confirm, dialog } = useConfirm();

  const codes = useMemo(() => list.data ?? [], [list.data]);
  const figures = list.data ? redemptionFigures(codes) : undefined;
  const bars = useMemo(() => sevenDayBars(codes), [codes]);
  const sorted = useMemo(
    () =>
      sortCodes(
        codes,
        (sort.column === "redeemedAt" ? "redeemedAt" : "issuedAt") as SortColumn,
        sort.direction === "ascending" ? "ascending" : "descending",
      ),
    [codes, sort],
  );
  const shown = clampPage(page, sorted.length, ROUND_TRIP_PAGE_SIZE);
  const items = sorted.slice((shown.page - 1) * ROUND_TRIP_PAGE_SIZE, shown.page * ROUND_TRIP_PAGE_SIZE);

  const voidCode = async (row: RoundTripCode) => {
    if (row.status !== "issued") return;
    const ok = await confirm({
      title: "作废折扣码",
      body: `作废后该折扣码不可再被核销。确认作废 ${row.code}?`,
      confirmText: "作废",
      tone: "danger",
    });
    if (ok) await voiding.perform(row);
  };

  const columns: TableColumnDef<RoundTripCode>[] = [
    { key: "code", label: "码", render: (r) => <CopySnippet value={r.code} copyLabel={`复制 ${r.code}`} /> },
    {
      key: "value",
      label: "面额",
      render: (r) => (
        <Chip size="sm" variant="flat" className="font-mono">
          {r.value}
        </Chip>
      ),
    },
    {
      key: "status",
      label: "状态",
      render: (r) => {
        const s = roundTripStatus(r.status);
        return (
          <Chip size="sm" variant="flat" color={s.color}>
            {s.label}
          </Chip>
        );
      },
    },
    { key: "orderRef", label: "核销订单/金额", render: (r) => <span className="text-xs">{redemptionText(r)}</span> },
    {
      key: "issuedAt",
      label: "发码时间",
      allowsSorting: true,
      render: (r) => <span className="text-xs">{formatTime(r.issuedAt)}</span>,
    },
    {
      key: "redeemedAt",
      label: "核销时间",
      allowsSorting: true,
      render: (r) => <span className="text-xs">{formatTime(r.redeemedAt)}</span>,
    },
  ];

  const dash = (v: number | undefined) => (v === undefined ? "—" : String(v));
  const applyFilter = (text: string) => {
    setProfileId(text.trim());
    setPage(1);
  };

  return (
    <PageFrame title="复购折扣码" description={DESCRIPTION}>
      {dialog}
      <AlertPair {...pageAlerts.props} />
      <Card title="核销概览" icon={<ListChecks size={16} />}>
        <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
          <StatTile label="已签发" value={dash(figures?.listed)} />
          <StatTile label="已核销(复购)" value={dash(figures?.redeemed)} tone="success" />
          <StatTile
            label="核销率"
            value={figures ? `${figures.rate}%` : "—"}
            hint={figures ? `${figures.redeemed}/${figures.listed}` : undefined}
            tone="primary"
          />
          <StatTile
            label="已过期"
            value={dash(figures?.expired)}
            tone={figures && figures.expired > 0 ? "danger" : "default"}
          />
        </div>
        <div className="mt-4">
          <div className="mb-2 text-xs text-default-500">近 7 日核销趋势</div>
          {/* Without an answer there is no trend to show, not an empty one. */}
          {list.data ? (
            <MiniBarChart data={bars.some((b) => b.value > 0) ? bars : []} showLabels emptyHint="暂无核销记录" />
          ) : (
            <p className="text-xs text-default-500">—</p>
          )}
        </div>
      </Card>
      <div className="grid gap-4 lg:grid-cols-3">
        <div className="lg:col-span-1">
          <IssueCard onIssue={(req) => issue.perform(req)} busy={issue.busy} alerts={cardAlerts} />
        </div>
        <div className="lg:col-span-2">
          <Card
            title={figures ? `折扣码(${figures.listed} · 已核销 ${figures.redeemed})` : "折扣码"}
            icon={<TicketX size={16} />}
            actions={
              <Button
                size="sm"
                variant="flat"
                startContent={<RefreshCw size={14} />}
                onPress={() => void list.refetch()}
              >
                刷新
              </Button>
            }
          >
            <DataTable
              ariaLabel="折扣码"
              columns={columns}
              {...tableQuery(list)}
              items={items}
              rowKey={(r) => r.id}
              sortDescriptor={sort}
              onSortChange={(d) => {
                setSort(d);
                setPage(1);
              }}
              page={shown.page}
              totalPages={shown.pages}
              onPageChange={setPage}
              rowActions={[
                {
                  key: "void",
                  label: "作废",
                  tone: "danger",
                  isDisabled: (r) => r.status !== "issued",
                  onAction: (r) => void voidCode(r),
                },
              ]}
              topContent={
                <div className="flex items-end gap-2">
                  <Input
                    size="sm"
                    isClearable
                    label="按 profileId 过滤"
                    className="max-w-xs"
                    value={filterText}
                    onValueChange={setFilterText}
                    onClear={() => {
                      setFilterText("");
                      applyFilter("");
                    }}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") applyFilter(filterText);
                    }}
                  />
                  <Button size="sm" variant="flat" onPress={() => applyFilter(filterText)}>
                    筛选
                  </Button>
                </div>
              }
              emptyTitle="暂无折扣码"
              emptyHint="用左侧表单签发第一张复购折扣码并推店。"
            />
          </Card>
        </div>
      </div>
    </PageFrame>
  );
}
