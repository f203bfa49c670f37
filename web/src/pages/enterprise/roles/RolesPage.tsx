import { Button, Switch } from "@heroui/react";
import { KeyRound, Plus, RotateCcw, Search, ServerOff } from "lucide-react";
import { useMemo, useState } from "react";
import { isEndpointUnavailable, type AdminRole } from "../../../api/admin";
import { AlertPair, errorText } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import { AdminTable, ConfirmDialog, EmptyState, PageHeader, RefreshButton, SearchField, Toolbar } from "../furniture";
import { roleColumns } from "./columns";
import { CreateRoleDialog } from "./CreateRoleDialog";
import { RoleEditorDrawer } from "./RoleEditorDrawer";
import { filterRoles, holders } from "./roles-logic";
import { useRoleActions, useRoleHolders, useRoleList } from "./useRoles";

type Dialog = { kind: "create" } | { kind: "resetAll" } | { kind: "edit" | "delete" | "reset"; role: AdminRole };

export default function RolesPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId) return <NoEnterprise title={t("roles.noEnterpriseTitle")} description={t("roles.noEnterprise")} />;
  return <Roles eid={enterpriseId} />;
}

function Roles({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useRoleList(eid);
  const members = useRoleHolders(eid);
  const actions = useRoleActions(eid);
  const [search, setSearch] = useState("");
  const [includeSystem, setIncludeSystem] = useState(true);
  const [showDeprecated, setShowDeprecated] = useState(false);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const roles = useMemo(() => query.data ?? [], [query.data]);
  const rows = useMemo(
    () => filterRoles(roles, { search, includeSystem, showDeprecated }),
    [roles, search, includeSystem, showDeprecated],
  );
  const unavailable = query.isError && isEndpointUnavailable(query.error);
  const anyRetired = roles.some((r) => r.deprecated);
  // The page's banners report the last page-level action.
  const pageActions = [actions.create, actions.remove, actions.reset, actions.resetAll];
  const open = (next: Dialog) => {
    for (const a of pageActions) a.reset();
    setDialog(next);
  };
  const close = () => setDialog(null);
  const banner = pageActions.find((a) => a.alerts.props.error || a.alerts.props.success);

  const columns = roleColumns({
    t,
    onEdit: (role) => open({ kind: "edit", role }),
    onReset: (role) => open({ kind: "reset", role }),
    onDelete: (role) => open({ kind: "delete", role }),
  });

  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<KeyRound size={20} />}
        eyebrow={t("roles.eyebrow")}
        title={t("roles.title")}
        description={t("roles.description")}
        actions={
          <>
            <RefreshButton query={query} />
            <Button
              size="sm"
              color="primary"
              startContent={<Plus size={14} />}
              isDisabled={unavailable || !query.data}
              onPress={() => open({ kind: "create" })}
            >
              {t("roles.create.button")}
            </Button>
          </>
        }
      />
      {banner && dialog === null ? <AlertPair {...banner.alerts.props} /> : null}
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        {unavailable ? (
          <EmptyState
            icon={<ServerOff size={20} />}
            title={t("roles.pendingTitle")}
            description={t("roles.pendingDescription")}
          />
        ) : query.isError ? (
          <div role="alert" className="flex flex-col items-center gap-3 p-8 text-center">
            <p className="text-sm font-semibold text-danger">{t("common.loadFailed")}</p>
            <p className="text-sm text-default-600">{errorText(query.error)}</p>
            <Button size="sm" variant="flat" onPress={() => void query.refetch()}>
              {t("common.retry")}
            </Button>
          </div>
        ) : (
          <>
            <Toolbar
              filters={
                <>
                  <SearchField label={t("roles.search")} value={search} onChange={setSearch} clearable />
                  <Switch size="sm" isSelected={includeSystem} onValueChange={setIncludeSystem}>
                    {t("roles.includeSystem")}
                  </Switch>
                  {anyRetired ? (
                    <Switch size="sm" isSelected={showDeprecated} onValueChange={setShowDeprecated}>
                      {t("roles.showDeprecated")}
                    </Switch>
                  ) : null}
                  <span className="text-sm text-default-600">
                    {t("roles.count", { shown: rows.length, total: roles.length })}
                  </span>
                </>
              }
              actions={
                <Button
                  size="sm"
                  variant="light"
                  color="warning"
                  startContent={<RotateCcw size={14} />}
                  onPress={() => open({ kind: "resetAll" })}
                >
                  {t("roles.resetAll")}
                </Button>
              }
            />
            <AdminTable
              ariaLabel={t("roles.title")}
              columns={columns}
              rows={rows}
              rowKey={(r) => r.id}
              loading={query.isPending}
              empty={
                roles.length === 0 ? (
                  <EmptyState
                    icon={<KeyRound size={20} />}
                    title={t("roles.empty.title")}
                    description={t("roles.empty.description")}
                  />
                ) : (
                  <EmptyState
                    icon={<Search size={20} />}
                    title={t("roles.empty.noMatchTitle")}
                    description={t("roles.empty.noMatchDescription")}
                  />
                )
              }
            />
          </>
        )}
      </div>

      {dialog?.kind === "edit" ? <RoleEditorDrawer t={t} eid={eid} role={dialog.role} onClose={close} /> : null}
      {dialog?.kind === "create" ? (
        <CreateRoleDialog
          t={t}
          roles={roles}
          busy={actions.create.busy}
          error={actions.create.alerts.props.error}
          onClose={close}
          onCreate={async (role) => (await actions.create.perform(role)) !== undefined}
        />
      ) : null}
      {dialog?.kind === "delete" ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("roles.confirmDelete")}
          description={t("roles.confirmDeleteDesc", {
            label: dialog.role.label,
            count: holders(dialog.role, members.data?.members ?? []),
          })}
          confirmLabel={t("roles.actions.delete")}
          busyLabel={t("roles.deleting")}
          cancelLabel={t("common.cancel")}
          busy={actions.remove.busy}
          error={actions.remove.alerts.props.error || undefined}
          onCancel={close}
          onConfirm={() => void actions.remove.perform(dialog.role).then((ok) => ok && close())}
        />
      ) : null}
      {dialog?.kind === "reset" ? (
        <ConfirmDialog
          isOpen
          tone="warning"
          title={t("roles.confirmReset")}
          description={t("roles.confirmResetDesc", { label: dialog.role.label })}
          confirmLabel={t("roles.actions.reset")}
          busyLabel={t("roles.resetting")}
          cancelLabel={t("common.cancel")}
          busy={actions.reset.busy}
          error={actions.reset.alerts.props.error || undefined}
          onCancel={close}
          onConfirm={() => void actions.reset.perform(dialog.role).then((ok) => ok && close())}
        />
      ) : null}
      {dialog?.kind === "resetAll" ? (
        <ConfirmDialog
          isOpen
          tone="warning"
          title={t("roles.confirmResetAll")}
          description={t("roles.confirmResetAllDesc")}
          confirmLabel={t("roles.resetAll")}
          busyLabel={t("roles.resetting")}
          cancelLabel={t("common.cancel")}
          busy={actions.resetAll.busy}
          error={actions.resetAll.alerts.props.error || undefined}
          onCancel={close}
          onConfirm={() => void actions.resetAll.perform().then((ok) => ok && close())}
        />
      ) : null}
    </div>
  );
}
