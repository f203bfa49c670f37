import { Button, Chip, Dropdown, DropdownItem, DropdownMenu, DropdownTrigger, Input } from "@heroui/react";
import { useQuery } from "@tanstack/react-query";
import { Download, History, Search, ServerOff } from "lucide-react";
import { useState } from "react";
import type { AuditEntryReply } from "@contract/admin/audit-log.ts";
import {
  EnterpriseAdminApiError,
  exportAuditLog,
  isEndpointUnavailable,
  settingsQueries,
  type AuditFilter,
} from "../../../api/admin";
import { Pager } from "../../../kit/Pager";
import { AlertPair, localTime, saveBlob } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  AdminDrawer,
  AdminTable,
  EmptyState,
  PageHeader,
  RefreshButton,
  SearchField,
  SelectField,
  type Tone,
  TONES,
  Toolbar,
} from "../furniture";
import {
  auditEntryKey,
  exportFileName,
  hasContent,
  isTruncated,
  pageCount,
  pageOffset,
  readAuditPage,
  userAgentOf,
} from "../settings/settings-logic";

const SOURCE_TONE: Record<string, Tone> = { enterprise: "brand", chatwoot: "info", logto: "caution" };
const FORMATS = ["csv", "json", "xlsx"] as const;

export default function AuditLogPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("auditLog.noEnterpriseTitle")} description={t("auditLog.noEnterprise")} />;
  return <AuditLog eid={enterpriseId} />;
}

function when(v: string | undefined): string {
  if (!v) return "—";
  return Number.isNaN(Date.parse(v)) ? v : localTime(v);
}

function AuditLog({ eid }: { eid: string }) {
  const { api, t, permissions } = useAdminPage();
  const [filter, setFilter] = useState<AuditFilter>({});
  const [page, setPage] = useState(1);
  const [detail, setDetail] = useState<AuditEntryReply | null>(null);
  const [notice, setNotice] = useState<{ tone: "success" | "error"; text: string } | null>(null);
  const [exporting, setExporting] = useState(false);
  const query = useQuery(settingsQueries.auditLog(api, eid, filter, pageOffset(page)));
  const unavailable = query.isError && isEndpointUnavailable(query.error);
  const data = query.data ? readAuditPage(query.data) : { rows: [], total: 0 };
  const filtered = Object.values(filter).some(Boolean);
  // Any filter change returns to page 1.
  const change = (key: keyof AuditFilter, value: string) => {
    setFilter((f) => {
      const next = { ...f };
      if (value) next[key] = value;
      else delete next[key];
      return next;
    });
    setPage(1);
  };
  const sourceLabel = (s: string) => (["enterprise", "chatwoot", "logto"].includes(s) ? t(`auditLog.source.${s}`) : s);
  const sourceChip = (s: string) => {
    const tone = TONES[SOURCE_TONE[s] ?? "neutral"];
    return <span className={`inline-flex rounded-full px-2 py-0.5 text-xs ${tone.chip}`}>{sourceLabel(s)}</span>;
  };

  const runExport = async (format: (typeof FORMATS)[number]) => {
    setExporting(true);
    setNotice(null);
    try {
      const res = await exportAuditLog(api, filter, format);
      if (!res.ok) {
        if (res.status === 403) throw new EnterpriseAdminApiError(403, "FORBIDDEN", t("auditLog.export.forbidden"));
        throw new EnterpriseAdminApiError(res.status, "EXPORT_FAILED", t("auditLog.export.failed"));
      }
      saveBlob(await res.blob(), exportFileName(res.headers.get("content-disposition"), format, new Date()));
      setNotice({ tone: "success", text: t("auditLog.export.started", { format: format.toUpperCase() }) });
    } catch (e) {
      setNotice({
        tone: "error",
        text: e instanceof EnterpriseAdminApiError ? e.message : t("auditLog.export.failed"),
      });
    } finally {
      setExporting(false);
    }
  };

  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<History size={20} />}
        eyebrow={t("auditLog.eyebrow")}
        title={t("auditLog.title")}
        description={t("auditLog.description")}
        actions={
          <>
            <RefreshButton query={query} />
            {permissions.has("shared:audit:export") && !unavailable ? (
              <Dropdown>
                <DropdownTrigger>
                  <Button size="sm" color="primary" startContent={<Download size={14} />} isLoading={exporting}>
                    {t("auditLog.export.button")}
                  </Button>
                </DropdownTrigger>
                <DropdownMenu
                  aria-label={t("auditLog.export.button")}
                  onAction={(k) => void runExport(k as (typeof FORMATS)[number])}
                >
                  {FORMATS.map((f) => (
                    <DropdownItem key={f}>{`${t("auditLog.export.as")}${f.toUpperCase()}`}</DropdownItem>
                  ))}
                </DropdownMenu>
              </Dropdown>
            ) : null}
          </>
        }
      />
      {notice ? (
        <AlertPair
          {...(notice.tone === "success" ? { success: notice.text } : { error: notice.text })}
          onClose={() => setNotice(null)}
        />
      ) : null}
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        {unavailable ? (
          <EmptyState
            icon={<ServerOff size={20} />}
            title={t("auditLog.pendingTitle")}
            description={t("auditLog.pendingDescription")}
          />
        ) : (
          <>
            <Toolbar
              filters={
                <>
                  <SearchField
                    label={t("auditLog.filter.actor")}
                    value={filter.actorUserId ?? ""}
                    onChange={(v) => change("actorUserId", v.trim())}
                    className="w-56"
                  />
                  <Input
                    size="sm"
                    variant="bordered"
                    className="w-40"
                    aria-label={t("auditLog.filter.resourceType")}
                    placeholder={t("auditLog.filter.resourceType")}
                    value={filter.resourceType ?? ""}
                    onValueChange={(v) => change("resourceType", v.trim())}
                  />
                  <SelectField
                    label={t("auditLog.filter.source")}
                    hideLabel
                    value={filter.source ?? ""}
                    onChange={(v) => change("source", v)}
                    options={[
                      { value: "", label: t("auditLog.filter.source") },
                      ...["enterprise", "chatwoot", "logto"].map((s) => ({ value: s, label: sourceLabel(s) })),
                    ]}
                  />
                  <input
                    type="date"
                    aria-label={t("auditLog.filter.start")}
                    className="rounded-md border border-default-300 bg-transparent px-2 py-1 text-sm"
                    value={filter.startDate ?? ""}
                    onChange={(e) => change("startDate", e.target.value)}
                  />
                  <input
                    type="date"
                    aria-label={t("auditLog.filter.end")}
                    className="rounded-md border border-default-300 bg-transparent px-2 py-1 text-sm"
                    value={filter.endDate ?? ""}
                    onChange={(e) => change("endDate", e.target.value)}
                  />
                  {filtered ? (
                    <Button size="sm" variant="light" onPress={() => (setFilter({}), setPage(1))}>
                      {t("auditLog.filter.clear")}
                    </Button>
                  ) : null}
                  <span className="text-sm text-default-600">{t("auditLog.total", { total: data.total })}</span>
                </>
              }
            />
            {query.isError ? (
              <div role="alert" className="flex items-center gap-3 text-sm text-danger">
                {query.error instanceof Error ? query.error.message : t("common.loadFailed")}
                <Button size="sm" variant="flat" onPress={() => void query.refetch()}>
                  {t("common.retry")}
                </Button>
              </div>
            ) : null}
            <AdminTable
              ariaLabel={t("auditLog.title")}
              rows={data.rows}
              rowKey={auditEntryKey}
              loading={query.isPending}
              pageSize={25}
              onRowClick={setDetail}
              columns={[
                { key: "time", header: t("auditLog.col.time"), width: "11rem", cell: (e) => when(e.occurredAt) },
                {
                  key: "actor",
                  header: t("auditLog.col.actor"),
                  cell: (e) => (
                    <div className="flex flex-col">
                      <span>{e.actorEmail || t("auditLog.system")}</span>
                      {e.actorUserId ? <span className="text-xs text-default-500">{e.actorUserId}</span> : null}
                    </div>
                  ),
                },
                {
                  key: "action",
                  header: t("auditLog.col.action"),
                  cell: (e) => (
                    <Chip size="sm" variant="flat">
                      {e.action ?? "—"}
                    </Chip>
                  ),
                },
                {
                  key: "resource",
                  header: t("auditLog.col.resource"),
                  cell: (e) =>
                    e.resourceType ? (
                      <div className="flex flex-col">
                        <span>{e.resourceType}</span>
                        {e.resourceId ? <span className="text-xs text-default-500">{e.resourceId}</span> : null}
                      </div>
                    ) : (
                      "—"
                    ),
                },
                { key: "source", header: t("auditLog.col.source"), width: "6rem", cell: (e) => sourceChip(e.source) },
                { key: "ip", header: t("auditLog.col.ip"), width: "8rem", cell: (e) => e.ipAddress || "—" },
              ]}
              empty={
                filtered ? (
                  <EmptyState
                    icon={<Search size={20} />}
                    title={t("auditLog.empty.noMatchTitle")}
                    description={t("auditLog.empty.noMatch")}
                  />
                ) : (
                  <EmptyState
                    icon={<History size={20} />}
                    title={t("auditLog.empty.title")}
                    description={t("auditLog.empty.description")}
                  />
                )
              }
            />
            {pageCount(data.total) > 1 ? (
              <div className="flex justify-end">
                <Pager page={page} total={pageCount(data.total)} onChange={setPage} />
              </div>
            ) : null}
          </>
        )}
      </div>
      {detail ? <AuditDetail entry={detail} sourceChip={sourceChip} onClose={() => setDetail(null)} /> : null}
    </div>
  );
}

function AuditDetail({
  entry,
  sourceChip,
  onClose,
}: {
  entry: AuditEntryReply;
  sourceChip: (s: string) => React.ReactNode;
  onClose: () => void;
}) {
  const { t } = useAdminPage();
  const ua = userAgentOf(entry);
  const block = (value: Record<string, unknown>, tone: Tone, label: string) => (
    <div className="flex min-w-0 flex-1 flex-col gap-1">
      <span className="text-xs text-default-500">{label}</span>
      {isTruncated(value) ? (
        <p className="text-sm text-warning-600">{t("auditLog.detail.truncated")}</p>
      ) : (
        <pre className={`max-h-[40vh] overflow-auto rounded-lg p-3 font-mono text-xs ${TONES[tone].panel}`}>
          {JSON.stringify(value, null, 2)}
        </pre>
      )}
    </div>
  );
  const row = (label: string, value: React.ReactNode) => (
    <div className="flex gap-3 text-sm">
      <span className="w-24 shrink-0 text-default-500">{label}</span>
      <span className="min-w-0 break-all">{value}</span>
    </div>
  );
  const before = hasContent(entry.before) ? entry.before : null;
  const after = hasContent(entry.after) ? entry.after : null;
  return (
    <AdminDrawer
      isOpen
      size="lg"
      onClose={onClose}
      icon={<History size={18} />}
      title={t("auditLog.detail.title")}
      subtitle={entry.action ?? ""}
    >
      <div className="flex flex-col gap-2">
        {row(t("auditLog.col.time"), when(entry.occurredAt))}
        {row(t("auditLog.col.source"), sourceChip(entry.source))}
        {row(t("auditLog.col.actor"), entry.actorEmail || t("auditLog.system"))}
        {row(t("auditLog.col.ip"), entry.ipAddress || "—")}
        {row(
          t("auditLog.col.resource"),
          entry.resourceType ? `${entry.resourceType}${entry.resourceId ? ` · ${entry.resourceId}` : ""}` : "—",
        )}
        {entry.actorUserId ? row(t("auditLog.detail.actorId"), entry.actorUserId) : null}
        {ua ? row(t("auditLog.detail.userAgent"), ua) : null}
        <h3 className="mt-3 text-sm font-semibold">{t("auditLog.detail.changes")}</h3>
        {before && after ? (
          <div className="flex gap-3">
            {block(before, "critical", "before")}
            {block(after, "positive", "after")}
          </div>
        ) : after ? (
          <>
            <p className="text-xs text-default-500">{t("auditLog.detail.afterOnly")}</p>
            {block(after, "positive", "after")}
          </>
        ) : before ? (
          block(before, "critical", "before")
        ) : (
          <p className="text-sm text-default-500">{t("auditLog.detail.none")}</p>
        )}
      </div>
    </AdminDrawer>
  );
}
