import { Button, Skeleton, Switch } from "@heroui/react";
import { Bell, BellOff, Save } from "lucide-react";
import { useMemo, useState } from "react";
import {
  NOTIFICATION_DOMAIN_LABELS,
  type NotificationCatalogEntry,
  type NotificationChannel,
  type NotificationPreference,
  type QuietHours,
} from "@contract/admin/notification-preferences.ts";
import { AlertPair } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import { LoadFailed, PageHeader, RefreshButton, SectionCard, StatCard } from "../furniture";
import {
  effectiveSwitch,
  formatMinute,
  parseTime,
  quietHoursRequest,
  switchKey,
  type PendingSwitches,
} from "../settings/settings-logic";
import { useNotificationData, useNotificationSaves } from "./useNotifications";

const CHANNELS: NotificationChannel[] = ["inapp", "im"];
const NO_PENDING: PendingSwitches = new Map();

export default function NotificationsPage() {
  const { t, enterpriseId } = useAdminPage();
  // Without an enterprise the page asks nothing of the platform.
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("notifications.noEnterprise")} />;
  return <Notifications eid={enterpriseId} />;
}

interface QuietForm {
  start: string;
  end: string;
  digest: boolean;
}

const quietForm = (q: QuietHours | null | undefined): QuietForm => ({
  start: formatMinute(q?.startMinute),
  end: formatMinute(q?.endMinute),
  digest: q?.digestEnabled ?? false,
});

function Notifications({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const { catalog, preferences, quiet } = useNotificationData(eid);
  const saves = useNotificationSaves(eid);
  const [pending, setPending] = useState<PendingSwitches>(NO_PENDING);
  // null: the stored quiet hours, unchanged.
  const [quietEdit, setQuietEdit] = useState<QuietForm | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const queries = [catalog, preferences, quiet];
  const failed = queries.find((q) => q.isError);
  const refresh = {
    isFetching: queries.some((q) => q.isFetching),
    refetch: () => Promise.all(queries.map((q) => q.refetch())),
  };
  const events = useMemo(() => catalog.data ?? [], [catalog.data]);
  const prefs = useMemo(() => preferences.data ?? [], [preferences.data]);
  const form = quietEdit ?? quietForm(quiet.data);
  const changes = pending.size + (quietEdit ? 1 : 0);
  const busy = saves.preferences.busy || saves.quiet.busy;

  const toggle = (event: NotificationCatalogEntry, channel: NotificationChannel, on: boolean) => {
    const next = new Map(pending);
    const key = switchKey(event.eventType, channel);
    // Switching back to the stored value is no change at all.
    if (effectiveSwitch(event, channel, prefs, NO_PENDING) === on) next.delete(key);
    else next.set(key, on);
    setPending(next);
  };

  const save = async () => {
    setProblem(null);
    const q = quietEdit ? quietHoursRequest(quietEdit.start, quietEdit.end, quietEdit.digest) : null;
    if (q && "error" in q) return setProblem(t(`notifications.quiet.${q.error}`));
    if (pending.size > 0) {
      const list = [...pending].map(([key, isEnabled]) => {
        const [eventType, channel] = key.split("|") as [string, NotificationChannel];
        return { eventType, channel, isEnabled };
      });
      if ((await saves.preferences.perform({ preferences: list })) === undefined) return;
      setPending(NO_PENDING);
    }
    if (q) {
      if ((await saves.quiet.perform(q.body)) === undefined) return;
      setQuietEdit(null);
    }
    saves.alerts.report(t("notifications.saved"));
  };

  const header = (
    <PageHeader
      icon={<Bell size={20} />}
      eyebrow={t("notifications.eyebrow")}
      title={t("notifications.title")}
      description={t("notifications.description")}
      actions={
        <>
          <RefreshButton query={refresh} />
          <Button
            size="sm"
            color="primary"
            startContent={busy ? undefined : <Save size={14} />}
            isLoading={busy}
            isDisabled={changes === 0 || failed !== undefined}
            onPress={() => void save()}
          >
            {changes > 0 ? `${t("common.save")} · ${changes}` : t("common.save")}
          </Button>
        </>
      }
    />
  );
  if (failed) {
    return (
      <div className="flex flex-col gap-5">
        {header}
        <LoadFailed
          error={failed.error}
          onRetry={() => void Promise.all(queries.filter((q) => q.isError).map((q) => q.refetch()))}
          title={t("common.loadFailed")}
          retryLabel={t("common.retry")}
        />
      </div>
    );
  }

  const loading = catalog.isPending || preferences.isPending || quiet.isPending;
  const domains = new Set(events.map((e) => e.domain));
  const inappOn = events.filter((e) => effectiveSwitch(e, "inapp", prefs, pending)).length;
  const start = parseTime(form.start);
  const end = parseTime(form.end);
  const quietSet = start !== null && end !== null;
  return (
    <div className="flex flex-col gap-5">
      {header}
      <AlertPair {...saves.alerts.props} />
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
        <StatCard
          icon={<Bell size={18} />}
          label={t("notifications.stats.events")}
          value={events.length}
          hint={loading ? "" : t("notifications.stats.domains", { count: domains.size })}
          tone="brand"
          loading={loading}
        />
        <StatCard
          icon={<Bell size={18} />}
          label={t("notifications.stats.inapp")}
          value={inappOn}
          hint={loading ? "" : t("notifications.stats.inappHint", { total: events.length })}
          tone="positive"
          loading={loading}
        />
        <StatCard
          icon={<BellOff size={18} />}
          label={t("notifications.stats.quiet")}
          value={quietSet ? `${formatMinute(start)}–${formatMinute(end)}` : t("notifications.stats.quietUnset")}
          {...(form.digest ? { hint: t("notifications.stats.digest") } : {})}
          tone={quietSet ? "caution" : "neutral"}
          loading={loading}
        />
      </div>

      <SectionCard
        tone="caution"
        icon={<BellOff size={16} />}
        title={t("notifications.quiet.title")}
        description={t("notifications.quiet.description")}
      >
        {loading ? (
          <Skeleton className="h-9 w-80 rounded-md" />
        ) : (
          <div className="flex flex-wrap items-center gap-3">
            <label className="flex items-center gap-2 text-sm">
              {t("notifications.quiet.start")}
              <input
                type="time"
                className="rounded-md border border-default-300 bg-transparent px-2 py-1 text-sm"
                value={form.start}
                onChange={(e) => setQuietEdit({ ...form, start: e.target.value })}
              />
            </label>
            <span aria-hidden>→</span>
            <label className="flex items-center gap-2 text-sm">
              {t("notifications.quiet.end")}
              <input
                type="time"
                className="rounded-md border border-default-300 bg-transparent px-2 py-1 text-sm"
                value={form.end}
                onChange={(e) => setQuietEdit({ ...form, end: e.target.value })}
              />
            </label>
            <Switch size="sm" isSelected={form.digest} onValueChange={(v) => setQuietEdit({ ...form, digest: v })}>
              {t("notifications.quiet.digest")}
            </Switch>
            {form.start || form.end ? (
              <Button size="sm" variant="light" onPress={() => setQuietEdit({ ...form, start: "", end: "" })}>
                {t("notifications.quiet.clear")}
              </Button>
            ) : null}
          </div>
        )}
        {problem ? (
          <p role="alert" className="mt-2 text-sm text-danger">
            {problem}
          </p>
        ) : null}
      </SectionCard>

      <SectionCard
        tone="brand"
        icon={<Bell size={16} />}
        title={t("notifications.matrix.title")}
        description={t("notifications.matrix.description")}
        flush
      >
        {loading ? (
          <div className="flex flex-col gap-2 p-4">
            {Array.from({ length: 5 }, (_, i) => (
              <Skeleton key={i} className="h-6 w-full rounded-md" />
            ))}
          </div>
        ) : events.length === 0 ? (
          <p className="p-4 text-sm text-default-600">{t("notifications.matrix.empty")}</p>
        ) : (
          <Matrix events={events} prefs={prefs} pending={pending} onToggle={toggle} />
        )}
      </SectionCard>
    </div>
  );
}

function Matrix(p: {
  events: NotificationCatalogEntry[];
  prefs: NotificationPreference[];
  pending: PendingSwitches;
  onToggle: (event: NotificationCatalogEntry, channel: NotificationChannel, on: boolean) => void;
}) {
  const { t } = useAdminPage();
  const groups = useMemo(() => {
    const by = new Map<string, NotificationCatalogEntry[]>();
    for (const e of p.events) by.set(e.domain, [...(by.get(e.domain) ?? []), e]);
    return [...by].sort(([a], [b]) => a.localeCompare(b));
  }, [p.events]);
  // Domains the console does not know are shown by their key.
  const domainLabel = (d: string) => (d in NOTIFICATION_DOMAIN_LABELS ? t(`notifications.domain.${d}`) : d);
  const channelLabel = (c: NotificationChannel) => t(`notifications.matrix.${c}`);
  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="bg-default-100 text-left text-default-700">
          <th className="px-4 py-2 font-medium">{t("notifications.matrix.event")}</th>
          {CHANNELS.map((c) => (
            <th key={c} className="w-24 px-4 py-2 text-center font-medium">
              {channelLabel(c)}
            </th>
          ))}
        </tr>
      </thead>
      {groups.map(([domain, events]) => (
        <tbody key={domain} aria-label={domainLabel(domain)}>
          <tr className="bg-default-50">
            <th colSpan={3} scope="colgroup" className="px-4 py-1.5 text-left text-xs font-semibold text-default-700">
              {domainLabel(domain)}
              <span className="ml-2 font-normal text-default-500">
                {t("notifications.matrix.eventCount", { count: events.length })}
              </span>
            </th>
          </tr>
          {events.map((e) => (
            <tr key={e.eventType} className="border-t border-default-100">
              <td className="px-4 py-2">
                <div className="flex flex-col">
                  <span>{e.title}</span>
                  <span className="font-mono text-xs text-default-500">{e.eventType}</span>
                </div>
              </td>
              {CHANNELS.map((c) => (
                <td key={c} className="px-4 py-2 text-center">
                  <Switch
                    size="sm"
                    aria-label={`${e.title} · ${channelLabel(c)}`}
                    isSelected={effectiveSwitch(e, c, p.prefs, p.pending)}
                    onValueChange={(on) => p.onToggle(e, c, on)}
                  />
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      ))}
    </table>
  );
}
