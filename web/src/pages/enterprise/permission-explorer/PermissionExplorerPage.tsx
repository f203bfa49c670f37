import { Button, Input, Skeleton, Switch } from "@heroui/react";
import { useQueries, useQuery } from "@tanstack/react-query";
import { RefreshCw, ScanSearch, ServerOff } from "lucide-react";
import { useMemo, useState } from "react";
import { namespaceLabel } from "@contract/admin/permissions/index.ts";
import {
  effectivePermissionQueries,
  isEndpointUnavailable,
  memberQueries,
  roleQueries,
  type AdminRole,
  type MemberRecord,
} from "../../../api/admin";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import { AdminDrawer, EmptyState, PageHeader, SelectField, TONES, tierTone } from "../furniture";
import { EffectivePermissionsDrawer } from "../members/EffectivePermissionsDrawer";
import { displayName } from "../members/members-logic";
import {
  COVERAGE_NAMESPACES,
  coverageCell,
  endpointAvailable,
  matrixColumns,
  missingScopes,
  moduleCell,
  namespaceTotal,
  PAGE,
  shopTone,
  type RowState,
} from "./explorer-logic";

type View = "module" | "shop" | "coverage";

export default function PermissionExplorerPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("permissionExplorer.noEnterprise")} />;
  return <Explorer eid={enterpriseId} />;
}

function Explorer({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const [view, setView] = useState<View>("module");
  const members = useMembersQuery(eid);
  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<ScanSearch size={20} />}
        eyebrow={t("permissionExplorer.eyebrow")}
        title={t("permissionExplorer.title")}
        description={t("permissionExplorer.description")}
        actions={
          <Button
            size="sm"
            variant="flat"
            startContent={<RefreshCw size={14} />}
            isLoading={members.isFetching}
            onPress={() => void members.refetch()}
          >
            {t("common.refresh")}
          </Button>
        }
      />
      <div role="group" aria-label={t("permissionExplorer.title")} className="flex gap-2">
        {(["module", "shop", "coverage"] as const).map((v) => (
          <Button
            key={v}
            size="sm"
            variant={view === v ? "solid" : "flat"}
            aria-pressed={view === v}
            onPress={() => setView(v)}
          >
            {t(`permissionExplorer.view.${v}`)}
          </Button>
        ))}
      </div>
      {view === "coverage" ? <Coverage eid={eid} /> : <Matrix eid={eid} view={view} />}
    </div>
  );
}

function useMembersQuery(eid: string) {
  const { api } = useAdminPage();
  return useQuery(memberQueries.data(api, eid));
}

function Matrix({ eid, view }: { eid: string; view: "module" | "shop" }) {
  const { api, t } = useAdminPage();
  const query = useMembersQuery(eid);
  const [search, setSearch] = useState("");
  const [role, setRole] = useState("");
  const [dept, setDept] = useState("");
  const [limit, setLimit] = useState(PAGE);
  const [open, setOpen] = useState<MemberRecord>();
  const data = query.data;
  const matched = useMemo(() => {
    const q = search.trim().toLowerCase();
    return (data?.members ?? []).filter(
      (m) =>
        m.activated &&
        (!q || [m.name, m.username, m.primaryEmail].some((v) => v?.toLowerCase().includes(q))) &&
        (!role || m.roleIds.includes(role)) &&
        (!dept || m.departments.some((d) => d.deptId === dept)),
    );
  }, [data, search, role, dept]);
  const shown = matched.slice(0, limit);
  const results = useQueries({
    queries: shown.map((m) => effectivePermissionQueries.member(api, eid, m.id, m.roleNames)),
  });
  const rows: RowState[] = results.map((r) => ({
    ...(r.data ? { data: r.data } : {}),
    loading: r.isPending,
    ...(r.isError ? { error: r.error } : {}),
    unavailable: r.isError && isEndpointUnavailable(r.error),
  }));
  const columns = matrixColumns(rows, view);
  const roleName = (m: MemberRecord) => {
    const first = data?.roles.find((r) => r.id === m.roleIds[0]);
    if (!m.roleNames.length) return t("permissionExplorer.noRole");
    const label = first?.label || m.roleNames[0];
    return m.roleNames.length > 1 ? `${label} +${m.roleNames.length - 1}` : label;
  };
  const filtered = !!(search || role || dept);
  const remaining = matched.length - shown.length;

  return (
    <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
      <div className="flex flex-wrap items-end gap-3">
        <Input
          size="sm"
          className="w-72"
          aria-label={t("permissionExplorer.search")}
          placeholder={t("permissionExplorer.search")}
          value={search}
          onValueChange={setSearch}
        />
        <SelectField
          label={t("permissionExplorer.byRole")}
          hideLabel
          placeholder={t("permissionExplorer.byRole")}
          value={role}
          onChange={setRole}
          options={(data?.roles ?? []).map((r) => ({ value: r.id, label: r.label }))}
        />
        {data?.departmentsAvailable ? (
          <SelectField
            label={t("permissionExplorer.byDept")}
            hideLabel
            placeholder={t("permissionExplorer.byDept")}
            value={dept}
            onChange={setDept}
            options={data.departments.map((d) => ({ value: d.id, label: d.name }))}
          />
        ) : null}
        {filtered ? (
          <Button
            size="sm"
            variant="light"
            onPress={() => {
              setSearch("");
              setRole("");
              setDept("");
            }}
          >
            {t("permissionExplorer.clear")}
          </Button>
        ) : null}
        <span className="text-sm text-default-600">
          {t("permissionExplorer.countLine", { shown: shown.length, total: matched.length })}
        </span>
      </div>
      {remaining > 0 ? (
        <div className="flex items-center gap-3 text-sm text-default-600">
          <span>{t("permissionExplorer.pagingHint", { shown: shown.length, total: matched.length })}</span>
          <Button size="sm" variant="flat" onPress={() => setLimit((n) => n + PAGE)}>
            {t("permissionExplorer.loadMore", { count: Math.min(PAGE, remaining) })}
          </Button>
        </div>
      ) : null}
      {query.isPending || (rows.length > 0 && rows.every((r) => r.loading)) ? (
        <div className="flex flex-col gap-2">
          {Array.from({ length: 6 }, (_, i) => (
            <Skeleton key={i} className="h-8 rounded" />
          ))}
        </div>
      ) : !endpointAvailable(rows) ? (
        <EmptyState
          icon={<ServerOff size={20} />}
          title={t("permissionExplorer.pendingTitle")}
          description={t("permissionExplorer.pendingDescription")}
        />
      ) : (
        <div className="overflow-auto">
          <table className="w-full text-sm" aria-label={t(`permissionExplorer.view.${view}`)}>
            <thead>
              <tr className="text-left text-xs text-default-600">
                <th className="p-2">{t("permissionExplorer.member")}</th>
                {columns.length ? (
                  columns.map((c) => (
                    <th key={c} className="p-2 font-mono">
                      {c}
                    </th>
                  ))
                ) : (
                  <th className="p-2">
                    {view === "module" ? t("permissionExplorer.noModules") : t("permissionExplorer.noShops")}
                  </th>
                )}
              </tr>
            </thead>
            <tbody>
              {shown.map((m, i) => {
                const r = rows[i]!;
                return (
                  <tr
                    key={m.id}
                    className="cursor-pointer border-t border-default-100 hover:bg-default-50"
                    onClick={() => setOpen(m)}
                  >
                    <th scope="row" className="p-2 text-left font-normal">
                      <button type="button" className="flex flex-col text-left" onClick={() => setOpen(m)}>
                        <span>{displayName(m)}</span>
                        <span className="text-xs text-default-500">{roleName(m)}</span>
                      </button>
                    </th>
                    {columns.length === 0 ? (
                      <td className="p-2 text-default-500">
                        {r.loading ? (
                          <Skeleton className="h-4 w-16 rounded" />
                        ) : r.unavailable ? (
                          t("permissionExplorer.notMerged")
                        ) : r.error ? (
                          t("permissionExplorer.failed")
                        ) : (
                          t("permissionExplorer.noAccess")
                        )}
                      </td>
                    ) : (
                      columns.map((c) => (
                        <td key={c} className="p-2">
                          {cell(r, c, view, t)}
                        </td>
                      ))
                    )}
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {open ? <EffectivePermissionsDrawer t={t} eid={eid} member={open} onClose={() => setOpen(undefined)} /> : null}
    </div>
  );
}

function cell(
  r: RowState,
  column: string,
  view: "module" | "shop",
  t: (k: string, o?: Record<string, unknown>) => string,
) {
  if (!r.data) return "—";
  if (view === "module") {
    const c = moduleCell(r.data, column);
    if (c.kind === "none") return "—";
    if (c.kind === "granted") return t("permissionExplorer.granted");
    const tone = TONES[tierTone(c.tier)];
    return (
      <span title={t(`permissionExplorer.tierText.${c.tier}`)} className={`rounded px-1.5 py-0.5 text-xs ${tone.chip}`}>
        L{c.tier}
      </span>
    );
  }
  const shop = r.data.shops.find((s) => s.shopId === column);
  if (!shop) return "—";
  return (
    <span className={`rounded px-1.5 py-0.5 text-xs ${TONES[shopTone(shop.permission)].chip}`}>{shop.permission}</span>
  );
}

function Coverage({ eid }: { eid: string }) {
  const { api, t, navigate } = useAdminPage();
  const roles = useQuery(roleQueries.list(api, eid));
  const [showRetired, setShowRetired] = useState(false);
  const [drill, setDrill] = useState<{ role: AdminRole; ns: string }>();
  const all = roles.data ?? [];
  const retired = all.filter((r) => r.deprecated).length;
  const list = all.filter((r) => showRetired || !r.deprecated);
  if (roles.isError)
    return (
      <div role="alert" className="pelkor-card flex flex-col items-center gap-3 rounded-xl bg-content1 p-8">
        <p className="text-sm text-danger">{t("common.loadFailed")}</p>
        <Button size="sm" variant="flat" onPress={() => void roles.refetch()}>
          {t("common.retry")}
        </Button>
      </div>
    );
  return (
    <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
      <div className="flex flex-wrap items-center gap-3 text-xs">
        <span className={`rounded px-1.5 py-0.5 ${TONES.positive.chip}`}>{t("permissionExplorer.legend.full")}</span>
        <span className={`rounded px-1.5 py-0.5 ${TONES.info.chip}`}>{t("permissionExplorer.legend.partial")}</span>
        <span>{t("permissionExplorer.legend.none")}</span>
        {retired ? (
          <Switch size="sm" isSelected={showRetired} onValueChange={setShowRetired}>
            {t("permissionExplorer.retired")} ({retired})
          </Switch>
        ) : null}
      </div>
      {roles.isPending ? (
        <Skeleton className="h-40 rounded" />
      ) : list.length === 0 ? (
        <EmptyState icon={<ScanSearch size={20} />} title={t("permissionExplorer.noRoles")} description="" />
      ) : (
        <div className="overflow-auto">
          <table className="text-sm" aria-label={t("permissionExplorer.view.coverage")}>
            <thead>
              <tr className="text-left text-xs text-default-600">
                <th className="p-2">{t("permissionExplorer.role")}</th>
                {COVERAGE_NAMESPACES.map((ns) => (
                  <th key={ns} className="whitespace-nowrap p-2">
                    {namespaceLabel(ns)} <span className="text-default-400">{namespaceTotal(ns)}</span>
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {list.map((role) => (
                <tr key={role.id} className="border-t border-default-100">
                  <th scope="row" className="p-2 text-left font-normal">
                    <span className="flex flex-col">
                      <span>
                        {role.label}
                        {role.deprecated ? (
                          <span className="ml-1 text-xs text-warning">{t("permissionExplorer.retired")}</span>
                        ) : null}
                      </span>
                      <span className="font-mono text-xs text-default-500">{role.name}</span>
                    </span>
                  </th>
                  {COVERAGE_NAMESPACES.map((ns) => {
                    const c = coverageCell(role.scopes, ns);
                    return (
                      <td key={ns} className="p-2">
                        {c.kind === "none" ? (
                          "—"
                        ) : c.kind === "full" ? (
                          <span className={`rounded px-1.5 py-0.5 text-xs ${TONES.positive.chip}`}>
                            {t("permissionExplorer.full")}
                          </span>
                        ) : (
                          <button
                            type="button"
                            className={`rounded px-1.5 py-0.5 text-xs ${TONES.info.chip}`}
                            onClick={() => setDrill({ role, ns })}
                          >
                            {t("permissionExplorer.partial")} {c.have}/{c.total}
                          </button>
                        )}
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {drill ? (
        <CoverageDrill
          role={drill.role}
          ns={drill.ns}
          onClose={() => setDrill(undefined)}
          onEdit={() => {
            setDrill(undefined);
            navigate("roles");
          }}
        />
      ) : null}
    </div>
  );
}

function CoverageDrill(p: { role: AdminRole; ns: string; onClose: () => void; onEdit: () => void }) {
  const { t } = useAdminPage();
  const missing = missingScopes(p.role.scopes, p.ns);
  const total = namespaceTotal(p.ns);
  return (
    <AdminDrawer
      isOpen
      size="md"
      title={t("permissionExplorer.drillTitle", { role: p.role.label, domain: namespaceLabel(p.ns) })}
      subtitle={t("permissionExplorer.drillHave", { have: total - missing.length, total })}
      onClose={p.onClose}
      footer={
        <Button color="primary" onPress={p.onEdit}>
          {t("permissionExplorer.editRole")}
        </Button>
      }
    >
      {missing.length === 0 ? (
        <p className="text-sm">{t("permissionExplorer.fullyCovered")}</p>
      ) : (
        <>
          <p className="text-sm font-semibold">
            {t("permissionExplorer.missing")} · {t("permissionExplorer.missingCount", { count: missing.length })}
          </p>
          <ul className="flex flex-col gap-1 font-mono text-xs">
            {missing.map((s) => (
              <li key={s}>{s}</li>
            ))}
          </ul>
        </>
      )}
    </AdminDrawer>
  );
}
