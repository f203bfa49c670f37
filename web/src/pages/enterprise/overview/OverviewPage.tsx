import { Button, Skeleton } from "@heroui/react";
import {
  ArrowRight,
  BellRing,
  GitPullRequestArrow,
  History,
  LayoutDashboard,
  RefreshCw,
  ScanSearch,
  Store,
  TriangleAlert,
  UserX,
  Users,
  CircleCheck,
} from "lucide-react";
import type { ReactNode } from "react";
import { EmptyState, PageHeader, SectionCard, StatCard, TONES } from "../furniture";
import type { PageKey } from "../console/navigation";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import { alerts, noRoleCard, pendingCard, totalCard, unassignedCard, type CardState } from "./overview-logic";
import { useOverview } from "./useOverview";

const DASH = "—";

export default function OverviewPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId) {
    return <NoEnterprise title={t("common.noEnterprise")} description={t("overview.noEnterprise")} />;
  }
  return <Overview eid={enterpriseId} />;
}

function Overview({ eid }: { eid: string }) {
  const { t, navigate, permissions } = useAdminPage();
  const query = useOverview(eid);
  const stats = query.data;
  const loading = query.isPending;
  const card = (state: CardState | undefined, count: Record<string, unknown> = {}) => ({
    value: state?.value ?? DASH,
    tone: state?.tone ?? "neutral",
    hint: state ? t(state.hintKey, { count: state.value ?? 0, ...count }) : undefined,
    badge: state?.badgeKey ? t(state.badgeKey) : undefined,
    loading,
  });
  const summary = stats ? alerts(stats) : undefined;
  const quickLinks: Array<{ key: PageKey; icon: ReactNode; id: string; show: boolean }> = [
    { key: "shop-binding", icon: <Store size={16} />, id: "shopBinding", show: true },
    { key: "members", icon: <Users size={16} />, id: "members", show: true },
    {
      key: "permission-explorer",
      icon: <ScanSearch size={16} />,
      id: "permissionExplorer",
      show: permissions.hasAny("shared:team:read", "shared:team:manage"),
    },
    { key: "requests", icon: <GitPullRequestArrow size={16} />, id: "requests", show: true },
    { key: "audit-log", icon: <History size={16} />, id: "auditLog", show: permissions.has("shared:audit:read") },
  ];

  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<LayoutDashboard size={20} />}
        eyebrow={t("overview.eyebrow")}
        title={t("overview.title")}
        description={t("overview.description")}
        actions={
          <Button
            size="sm"
            variant="flat"
            startContent={query.isFetching ? undefined : <RefreshCw size={14} />}
            isLoading={query.isFetching}
            isDisabled={query.isFetching}
            onPress={() => void query.refetch()}
          >
            {t("common.refresh")}
          </Button>
        }
      />
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
        <StatCard
          icon={<UserX size={16} />}
          label={t("overview.cards.noRole.label")}
          {...card(stats && noRoleCard(stats))}
          onPress={() => navigate("members")}
        />
        <StatCard
          icon={<Store size={16} />}
          label={t("overview.cards.unassigned.label")}
          {...card(stats && unassignedCard(stats))}
          onPress={() => navigate("shop-binding")}
        />
        <StatCard
          icon={<BellRing size={16} />}
          label={t("overview.cards.pending.label")}
          {...card(stats && pendingCard(stats))}
          onPress={() => navigate("requests")}
        />
        <StatCard
          icon={<Users size={16} />}
          label={t("overview.cards.total.label")}
          {...card(stats && totalCard(stats), {
            shops: stats?.shops ?? DASH,
            bindings: stats?.bindings ?? DASH,
          })}
          onPress={() => navigate("members")}
        />
      </div>
      <SectionCard
        tone={summary?.tone ?? "neutral"}
        icon={<TriangleAlert size={16} />}
        title={t("overview.alerts.title")}
        description={t("overview.alerts.description")}
      >
        {loading || !summary ? (
          <div className="flex flex-col gap-2">
            <Skeleton className="h-4 w-2/3 rounded-md" />
            <Skeleton className="h-4 w-1/2 rounded-md" />
          </div>
        ) : (
          <div className="flex flex-col gap-2">
            {summary.lines.map((line) => (
              <div
                key={line.kind}
                className={`flex flex-wrap items-center justify-between gap-2 rounded-lg px-3 py-2 ${TONES.caution.panel}`}
              >
                <span className="text-sm text-warning-800">
                  {t(`overview.alerts.${line.kind}`, { count: line.count })}
                </span>
                <Button
                  size="sm"
                  color="warning"
                  variant="flat"
                  endContent={<ArrowRight size={14} />}
                  onPress={() => navigate(line.kind === "noRole" ? "members" : "shop-binding")}
                >
                  {t(line.kind === "noRole" ? "overview.alerts.assignRoles" : "overview.alerts.grantAccess")}
                </Button>
              </div>
            ))}
            {!summary.complete ? (
              <p role="status" className="text-sm text-default-600">
                {t("overview.alerts.incomplete")}
              </p>
            ) : summary.lines.length === 0 ? (
              <EmptyState
                compact
                icon={<CircleCheck size={20} />}
                title={t("overview.alerts.emptyTitle")}
                description={t("overview.alerts.emptyDescription")}
              />
            ) : null}
          </div>
        )}
      </SectionCard>
      <section aria-label={t("overview.quickLinks.title")} className="flex flex-col gap-2">
        <h2 className="text-sm font-semibold text-foreground">{t("overview.quickLinks.title")}</h2>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-3">
          {quickLinks
            .filter((l) => l.show)
            .map((l) => (
              <button
                key={l.key}
                type="button"
                onClick={() => navigate(l.key)}
                className="pelkor-card flex items-start gap-3 rounded-xl bg-content1 p-4 text-left hover:bg-default-100"
              >
                <span className="mt-0.5 text-primary">{l.icon}</span>
                <span>
                  <span className="block text-sm font-semibold text-foreground">
                    {t(`overview.quickLinks.${l.id}.title`)}
                  </span>
                  <span className="block text-xs text-default-600">{t(`overview.quickLinks.${l.id}.description`)}</span>
                </span>
              </button>
            ))}
        </div>
      </section>
    </div>
  );
}
