/**
 * Page kit: every business page builds its screen from these parts so pages
 * look and fail alike. Texts are fixed Chinese strings; colours come from the
 * product theme (primary, success, warning, danger, default-*).
 *
 * PageFrame        <PageFrame title="码库" description="…" actions={<Button/>}>{blocks}</PageFrame>
 *                  h1 title, optional titleExtra beside it, actions right-aligned; 24 px between blocks.
 * StateView        <StateView state={loading ? "loading" : error ? "error" : "ready"} errorMessage={msg} onRetry={reload}>…</StateView>
 *                  states: ready | loading | error | unconfigured (→ configHref, default /credentials) | empty.
 * Card             <Card title="趋势" icon={<ChartLine size={16}/>} actions={…} footer="…" accent>…</Card>
 * StatTile         <StatTile label="扫码量" value={fmt(n)} trend="+12%" trendUp tone="primary" onClick={…}/>
 * MiniBarChart     <MiniBarChart data={[{ label: "03-01", value: 12 }]} height={64} showLabels/>
 * DataTable        <DataTable ariaLabel="码列表" columns={[{ key: "token", label: "码" }, { key: "status", label: "状态", render: r => <StatusChip value={r.status}/> }]}
 *                    items={rows} rowKey={r => r.token} isLoading={loading} error={err} onRetry={reload}
 *                    rowActions={[{ key: "void", label: "作废", tone: "danger", onAction: r => … }]}
 *                    page={page} totalPages={pages} onPageChange={setPage} onRowOpen={r => navigate(`/codes/${r.token}`)}/>
 *                  Row menu button "行操作"; pagination only when totalPages > 1; four skeleton rows while loading.
 * useConfirm       const { confirm, dialog } = useConfirm(); render {dialog}; reasonMax adds a counter;
 *                  onConfirm: (r) => save.attempt(r.reason) saves inside the open dialog (a refusal keeps it open).
 *                  const r = await confirm({ title, body, reasonRequired: true, tone: "danger" }); if (r) api(r.reason)
 * AlertPair        <AlertPair error={err} success={ok} onClose={() => { setErr(""); setOk(""); }}/>
 * useAlertPair     const alerts = useAlertPair(); alerts.report("…") / alerts.fail(e); <AlertPair {...alerts.props}/>
 * useAction       const save = useAction({ run: (v: Draft) => putThing(v), invalidates: [thingKeys.all], success: "已保存" });
 *                  await save.perform(draft) (undefined on failure); save.busy; <AlertPair {...save.alerts.props}/>
 *                  alerts: banner (a useAlertPair() shared by a page's actions) reports there instead of an own pair.
 * QueryView        <QueryView query={useQuery(thingQueries.list(f))} isEmpty={(d) => !d.length} emptyTitle="…">{(rows) => …}</QueryView>
 *                  loading / failed with "重试" / empty / data; tableQuery(query) spreads into a DataTable.
 * OneTimeValueDialog <OneTimeValueDialog isOpen={!!secret} value={secret} hint="…" onClose={() => setSecret("")}/>
 * TagInput         <TagInput label="标签" value={tags} onChange={setTags} placeholder="回车添加"/>
 * DateRangePicker  const [range, setRange] = useState(() => presetRange("7d")); <DateRangePicker value={range} onChange={setRange}/>
 *                  range.to is exclusive; pass { from, to } straight to report endpoints; rangeDays(range) for averages.
 * saveText/saveBlob saveText(csv, "codes.csv") / saveBlob(blob, name): a file in the user's downloads (CSV by default).
 * formats          formatTime(ts) zh-CN 24-hour ("—" when absent), localTime(ts) short form, formatCount(n) "12,345",
 *                  formatRate(0.42) "42%", formatValue(any) generic readable text; EMPTY is "—".
 * errorText        errorText(e): a failure's own message, as AlertPair shows it.
 * fieldLimit       fieldLimit(text, MAX).props spreads a "n/MAX" counter (and the refusal past it) into an Input.
 * TRACE_STAGES     trace-chain stages { key, label, color } in order; stageDisplay(key) → { label, color }.
 * StatusChip       <StatusChip value="genuine"/>; statusDisplay(value) → { color, label }; VERDICT_COLORS for charts.
 */
export { PageFrame, type PageFrameProps } from "./PageFrame";
export { StateView, type StateViewProps, type ViewState } from "./StateView";
export { Card, type CardProps } from "./Card";
export { StatTile, type StatTileProps } from "./StatTile";
export { MiniBarChart, type MiniBarChartProps } from "./MiniBarChart";
export { barGeometry, type BarDatum } from "./miniBars";
export { DataTable, type DataTableProps, type RowAction, type TableColumnDef } from "./DataTable";
export { useConfirm, type ConfirmRequest, type ConfirmResult } from "./useConfirm";
export { AlertPair, useAlertPair, type AlertPairProps } from "./AlertPair";
export { useAction, type ActionOptions } from "./useAction";
export { QueryView, queryState, tableQuery, type QueryViewProps } from "./QueryView";
export { OneTimeValueDialog, type OneTimeValueDialogProps } from "./OneTimeValueDialog";
export { TagInput, type TagInputProps } from "./TagInput";
export { commitTags } from "./tags";
export { DateRangePicker, type DateRangePickerProps } from "./DateRangePicker";
export {
  addDays,
  customRange,
  formatDate,
  presetRange,
  rangeDays,
  rangeLabel,
  type DatePreset,
  type DateRange,
} from "./dateRange";
export { StatusChip } from "./StatusChip";
export { STATUS_VOCABULARY, VERDICT_COLORS, statusDisplay, type ChipColor } from "./status";
export { DOWNLOAD_STARTED_EVENT, saveBlob, saveText } from "./download";
export { TRACE_STAGES, stageDisplay } from "./traceStages";
export { EMPTY, errorText, formatCount, formatRate, formatTime, formatValue, isPlainObject, localTime } from "./format";
export { RenderBoundary, type RenderBoundaryProps } from "./RenderBoundary";
export { usePrivateAction, type PrivateActionOptions } from "./usePrivateAction";
export { CopySnippet, type CopySnippetProps } from "./CopySnippet";
export { httpUrl, isLoopbackBase } from "./urls";
export { installFocusKeeper } from "./focusKeeper";
export { fieldLimit, type FieldLimit } from "./fieldLimit";
export {
  CODE_STATUS_KEYS,
  CODE_STATUS_LABELS,
  codeStatusView,
  isCodeStatus,
  type CodeStatusKey,
  type CodeStatusView,
  type CodeStatusWording,
} from "./codeStatus";
export { CHANNEL_LABELS, channelName, countryName } from "./enumLabels";
export { yuanFromCents } from "./money";
export { useMessageGroup, type MessageGroup } from "./messageGroup";
