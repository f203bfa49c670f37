import { Button, Chip, Switch, Tooltip } from "@heroui/react";
import { Plus, Search, ShieldCheck } from "lucide-react";
import { useMemo, useState } from "react";
import type { SubAdminGrantReply } from "../../../api/admin";
import { errorText } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  type AdminColumn,
  AdminTable,
  ConfirmDialog,
  EmptyState,
  PageHeader,
  RefreshButton,
  SearchField,
  Toolbar,
} from "../furniture";
import { GrantDrawer } from "./GrantDrawer";
import { filterGrants, grantEmail, grantName, isActive } from "./sub-admins-logic";
import { useSubAdminActions, useSubAdminsData } from "./useSubAdmins";

type Dialog = { kind: "create" } | { kind: "edit" | "revoke"; grant: SubAdminGrantReply };

export default function SubAdminsPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId) return <NoEnterprise title={t("common.noEnterprise")} description={t("subAdmins.noEnterprise")} />;
  return <SubAdmins eid={enterpriseId} />;
}

function SubAdmins({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useSubAdminsData(eid);
  const actions = useSubAdminActions(eid);
  const [search, setSearch] = useState("");
  const [includeRevoked, setIncludeRevoked] = useState(false);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const data = query.data;
  const grants = useMemo(() => data?.grants ?? [], [data]);
  const users = useMemo(() => data?.users ?? [], [data]);
  const rows = useMemo(
    () => filterGrants(grants, users, search, includeRevoked),
    [grants, users, search, includeRevoked],
  );
  const total = grants.filter((g) => includeRevoked || isActive(g)).length;
  const open = (d: Dialog) => {
    actions.revoke.reset();
    setDialog(d);
  };
  const close = () => setDialog(null);

  const columns: AdminColumn<SubAdminGrantReply>[] = [
    {
      key: "member",
      header: t("subAdmins.col.member"),
      width: "24%",
      cell: (g) => {
        const name = grantName(g, users);
        const email = grantEmail(g, users);
        return (
          <span className="flex items-center gap-2">
            <span
              aria-hidden
              className="flex h-7 w-7 items-center justify-center rounded-full bg-warning-100 text-xs text-warning-700"
            >
              {name.slice(0, 1).toUpperCase()}
            </span>
            <span className="flex flex-col">
              <span>{name}</span>
              {email && email !== name ? <span className="text-xs text-default-500">{email}</span> : null}
            </span>
          </span>
        );
      },
    },
    {
      key: "modules",
      header: t("subAdmins.col.modules"),
      width: "30%",
      cell: (g) => {
        const list = g.moduleScopes ?? [];
        if (list.length === 0) return <span className="text-default-500">{t("subAdmins.noModules")}</span>;
        const rest = list.slice(4);
        return (
          <span className="flex flex-wrap gap-1">
            {list.slice(0, 4).map((p) => (
              <Chip key={p} size="sm" variant="flat" className="font-mono">
                {p}
              </Chip>
            ))}
            {rest.length ? (
              <Tooltip content={rest.join("  ·  ")}>
                <Chip size="sm" variant="flat">
                  +{rest.length}
                </Chip>
              </Tooltip>
            ) : null}
          </span>
        );
      },
    },
    {
      key: "tier",
      header: t("subAdmins.col.tier"),
      width: "18%",
      cell: (g) => {
        const custom = Object.keys(g.moduleDataScopes ?? {}).length;
        return (
          <span className="flex flex-wrap items-center gap-1">
            <span>{t(`subAdmins.tier.${g.dataScope ?? 5}`)}</span>
            {custom ? (
              <Tooltip content={t("subAdmins.customTip", { count: custom })}>
                <Chip size="sm" variant="flat" className="bg-violet-100 text-violet-700">
                  {t("subAdmins.custom", { count: custom })}
                </Chip>
              </Tooltip>
            ) : null}
          </span>
        );
      },
    },
    {
      key: "resources",
      header: t("subAdmins.col.resources"),
      width: "12%",
      cell: (g) => {
        const parts = [
          g.managedDeptIds?.length ? t("subAdmins.depts", { count: g.managedDeptIds.length }) : "",
          g.managedShopIds?.length ? t("subAdmins.shops", { count: g.managedShopIds.length }) : "",
        ].filter(Boolean);
        return parts.length ? parts.join(" · ") : "—";
      },
    },
    {
      key: "status",
      header: t("subAdmins.col.status"),
      width: "8%",
      cell: (g) => (
        <span className="flex items-center gap-1">
          <span aria-hidden className={`h-2 w-2 rounded-full ${isActive(g) ? "bg-success" : "bg-default-400"}`} />
          {isActive(g) ? t("subAdmins.active") : t("subAdmins.revoked")}
        </span>
      ),
    },
    {
      key: "actions",
      header: t("subAdmins.col.actions"),
      width: "14%",
      align: "end",
      cell: (g) =>
        isActive(g) ? (
          <span className="flex justify-end gap-1">
            <Button size="sm" variant="light" onPress={() => open({ kind: "edit", grant: g })}>
              {t("subAdmins.edit")}
            </Button>
            <Button size="sm" variant="light" color="danger" onPress={() => open({ kind: "revoke", grant: g })}>
              {t("subAdmins.revoke")}
            </Button>
          </span>
        ) : (
          "—"
        ),
    },
  ];

  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<ShieldCheck size={20} />}
        eyebrow={t("subAdmins.eyebrow")}
        title={t("subAdmins.title")}
        description={t("subAdmins.description")}
        actions={
          <>
            <RefreshButton query={query} />
            <Button
              size="sm"
              color="primary"
              startContent={<Plus size={14} />}
              isDisabled={!data}
              onPress={() => open({ kind: "create" })}
            >
              {t("subAdmins.create")}
            </Button>
          </>
        }
      />
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        <Toolbar
          filters={
            <>
              <SearchField label={t("subAdmins.search")} value={search} onChange={setSearch} />
              <Switch size="sm" isSelected={includeRevoked} onValueChange={setIncludeRevoked}>
                {t("subAdmins.includeRevoked")}
              </Switch>
              <span className="text-sm text-default-600">{t("subAdmins.count", { shown: rows.length, total })}</span>
            </>
          }
        />
        <AdminTable
          ariaLabel={t("subAdmins.title")}
          columns={columns}
          rows={rows}
          rowKey={(g) => g.id}
          loading={query.isPending}
          empty={
            total === 0 ? (
              <EmptyState
                icon={<ShieldCheck size={20} />}
                title={t("subAdmins.empty.title")}
                description={t("subAdmins.empty.description")}
                action={
                  <Button size="sm" color="primary" onPress={() => open({ kind: "create" })}>
                    {t("subAdmins.create")}
                  </Button>
                }
              />
            ) : (
              <EmptyState
                icon={<Search size={20} />}
                title={t("subAdmins.empty.noMatchTitle")}
                description={t("subAdmins.empty.noMatchDescription")}
              />
            )
          }
        />
      </div>
      {data && (dialog?.kind === "create" || dialog?.kind === "edit") ? (
        <GrantDrawer
          data={data}
          {...(dialog.kind === "edit" ? { grant: dialog.grant } : {})}
          eid={eid}
          onClose={close}
        />
      ) : null}
      {dialog?.kind === "revoke" ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("subAdmins.revoke")}
          description={t("subAdmins.confirmRevoke", { name: grantName(dialog.grant, users) })}
          confirmLabel={t("subAdmins.confirmRevokeButton")}
          cancelLabel={t("common.cancel")}
          busy={actions.revoke.busy}
          {...(actions.revoke.error ? { error: errorText(actions.revoke.error) } : {})}
          onCancel={close}
          onConfirm={() => void actions.revoke.perform(dialog.grant.id).then((ok) => ok && close())}
        />
      ) : null}
    </div>
  );
}
