import { Button, Dropdown, DropdownItem, DropdownMenu, DropdownTrigger } from "@heroui/react";
import {
  MailPlus,
  RefreshCw,
  Search,
  Send,
  UserPlus,
  UserRoundCheck,
  UserRoundX,
  Users,
  UsersRound,
} from "lucide-react";
import { useMemo, useState } from "react";
import { IM_PLATFORMS } from "@contract/admin/members.ts";
import type { MemberRecord } from "../../../api/admin";
import { errorText } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  AdminTable,
  ConfirmDialog,
  EmptyState,
  PageHeader,
  RefreshButton,
  SearchField,
  StatCard,
  Toolbar,
} from "../furniture";
import { memberColumns, type MemberAction } from "./columns";
import { DepartmentsDialog } from "./DepartmentsDialog";
import { EffectivePermissionsDrawer } from "./EffectivePermissionsDrawer";
import { ExtraScopesDrawer } from "./ExtraScopesDrawer";
import { InviteDialog } from "./InviteDialog";
import { matchesMember, memberFigures, removalName } from "./members-logic";
import { RolesDialog } from "./RolesDialog";
import { useMemberActions, useMembersData } from "./useMembers";

type Dialog =
  { kind: "invite" } | { kind: "roles" | "extras" | "departments" | "remove" | "effective"; member: MemberRecord };

export default function MembersPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId) {
    return <NoEnterprise title={t("common.noEnterprise")} description={t("members.noEnterprise")} />;
  }
  return <Members eid={enterpriseId} />;
}

function Members({ eid }: { eid: string }) {
  const { t, permissions } = useAdminPage();
  const query = useMembersData(eid);
  const actions = useMemberActions(eid);
  const [search, setSearch] = useState("");
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const canManage = permissions.has("shared:team:manage");
  const canInvite = canManage || permissions.has("shared:team:create");

  const data = query.data;
  const members = useMemo(() => data?.members ?? [], [data]);
  const rows = useMemo(() => members.filter((m) => matchesMember(m, search)), [members, search]);
  const figures = memberFigures(members);
  const tickable = rows.filter((m) => !m.activated);
  const tickedRows = tickable.filter((m) => ticked.has(m.id));

  const open = (next: Dialog) => {
    for (const a of [
      actions.inviteOne,
      actions.setRoles,
      actions.assignDepartments,
      actions.remove,
      actions.saveExtras,
    ])
      a.reset();
    setDialog(next);
  };
  const close = () => setDialog(null);

  const columns = memberColumns({
    t,
    roles: data?.roles ?? [],
    rolesAvailable: data?.rolesAvailable ?? false,
    departmentsAvailable: data?.departmentsAvailable ?? false,
    canManage,
    ticked,
    tickable,
    onTick: (id, on) =>
      setTicked((prev) => {
        const next = new Set(prev);
        if (on) next.add(id);
        else next.delete(id);
        return next;
      }),
    onTickAll: (on) => setTicked(on ? new Set(tickable.map((m) => m.id)) : new Set()),
    onPermissions: (member) => open({ kind: "effective", member }),
    onAction: (member, action: MemberAction) => open({ kind: action, member }),
  });

  const header = (
    <PageHeader
      icon={<Users size={20} />}
      eyebrow={t("members.eyebrow")}
      title={t("members.title")}
      description={t("members.description")}
      actions={
        <>
          <RefreshButton query={query} />
          <Dropdown>
            <DropdownTrigger>
              <Button
                size="sm"
                variant="flat"
                isDisabled={!canManage}
                isLoading={actions.sync.busy}
                startContent={<UsersRound size={14} />}
              >
                {t("members.sync.menu")}
              </Button>
            </DropdownTrigger>
            <DropdownMenu
              aria-label={t("members.sync.menu")}
              onAction={(key) => void actions.sync.perform(key as (typeof IM_PLATFORMS)[number])}
            >
              {IM_PLATFORMS.map((p) => (
                <DropdownItem key={p}>{t(`members.sync.providers.${p}`)}</DropdownItem>
              ))}
            </DropdownMenu>
          </Dropdown>
          <Button
            size="sm"
            color="primary"
            isDisabled={!canInvite}
            startContent={<UserPlus size={14} />}
            onPress={() => open({ kind: "invite" })}
          >
            {t("members.invite.button")}
          </Button>
        </>
      }
    />
  );

  if (query.isError) {
    return (
      <div className="flex flex-col gap-5">
        {header}
        <div
          role="alert"
          className="pelkor-card flex flex-col items-center gap-3 rounded-xl bg-content1 p-10 text-center"
        >
          <p className="text-sm font-semibold text-danger">{t("common.loadFailed")}</p>
          <p className="text-sm text-default-600">{errorText(query.error)}</p>
          <Button size="sm" variant="flat" startContent={<RefreshCw size={14} />} onPress={() => void query.refetch()}>
            {t("common.retry")}
          </Button>
        </div>
      </div>
    );
  }

  const loading = query.isPending;
  return (
    <div className="flex flex-col gap-5">
      {header}
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
        <StatCard
          icon={<Users size={16} />}
          label={t("members.stats.total")}
          value={figures.total}
          loading={loading}
          tone="brand"
          hint={search.trim() ? t("members.stats.totalFiltered", { count: rows.length }) : t("members.stats.totalHint")}
        />
        <StatCard
          icon={<UserRoundCheck size={16} />}
          label={t("members.stats.activated")}
          value={figures.activated}
          loading={loading}
          tone="positive"
          hint={t("members.stats.activatedHint")}
        />
        <StatCard
          icon={<MailPlus size={16} />}
          label={t("members.stats.pending")}
          value={figures.pending}
          loading={loading}
          tone={figures.pending > 0 ? "info" : "neutral"}
          badge={figures.pending > 0 ? t("members.stats.pendingBadge") : undefined}
          hint={t("members.stats.pendingHint")}
        />
        <StatCard
          icon={<UserRoundX size={16} />}
          label={t("members.stats.noRole")}
          value={figures.noRole}
          loading={loading}
          tone={figures.noRole > 0 ? "caution" : "positive"}
          badge={figures.noRole > 0 ? t("members.stats.noRoleBadge") : undefined}
          hint={figures.noRole > 0 ? t("members.stats.noRoleHint") : t("members.stats.noRoleNone")}
        />
      </div>
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        <Toolbar
          filters={
            <>
              <SearchField label={t("members.search")} value={search} onChange={setSearch} clearable />
              <span className="text-sm text-default-600">
                {t("members.count", { shown: rows.length, total: members.length })}
              </span>
            </>
          }
          actions={
            tickedRows.length > 0 ? (
              <Button
                size="sm"
                color="primary"
                variant="flat"
                startContent={<Send size={14} />}
                isDisabled={!canInvite}
                isLoading={actions.batchInvite.busy}
                onPress={() =>
                  void actions.batchInvite.perform(tickedRows).then((done) => {
                    if (done) setTicked(new Set());
                  })
                }
              >
                {t("members.batch.button", { count: tickedRows.length })}
              </Button>
            ) : null
          }
        />
        <AdminTable
          ariaLabel={t("members.title")}
          columns={columns}
          rows={rows}
          rowKey={(m) => m.id}
          loading={loading}
          empty={
            search.trim() ? (
              <EmptyState
                icon={<Search size={20} />}
                title={t("members.empty.noMatchTitle")}
                description={t("members.empty.noMatchDescription")}
              />
            ) : (
              <EmptyState
                icon={<Users size={20} />}
                title={t("members.empty.title")}
                description={t("members.empty.description")}
                action={
                  <Button size="sm" color="primary" isDisabled={!canInvite} onPress={() => open({ kind: "invite" })}>
                    {t("members.invite.button")}
                  </Button>
                }
              />
            )
          }
        />
      </div>

      {dialog?.kind === "invite" ? (
        <InviteDialog
          t={t}
          roles={data?.roles ?? []}
          busy={actions.inviteOne.busy}
          error={actions.inviteOne.error}
          onClose={close}
          onInvite={async (email, roleIds) => (await actions.inviteOne.perform({ email, roleIds })) !== undefined}
        />
      ) : null}
      {dialog?.kind === "roles" && data ? (
        <RolesDialog
          t={t}
          member={dialog.member}
          roles={data.roles}
          busy={actions.setRoles.busy}
          error={actions.setRoles.error}
          onClose={close}
          onSave={async (roleIds) =>
            (await actions.setRoles.perform({ userId: dialog.member.id, roleIds })) !== undefined
          }
        />
      ) : null}
      {dialog?.kind === "departments" && data ? (
        <DepartmentsDialog
          t={t}
          member={dialog.member}
          departments={data.departments}
          busy={actions.assignDepartments.busy}
          error={actions.assignDepartments.error}
          onClose={close}
          onSave={async (wanted) =>
            (await actions.assignDepartments.perform({
              userId: dialog.member.id,
              current: dialog.member.departments.map((d) => d.deptId),
              wanted,
            })) !== undefined
          }
        />
      ) : null}
      {dialog?.kind === "remove" ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("members.actions.remove")}
          description={t("members.confirmRemove", { name: removalName(dialog.member) })}
          confirmLabel={t("members.confirmRemoveButton")}
          cancelLabel={t("common.cancel")}
          busy={actions.remove.busy}
          error={actions.remove.error ? errorText(actions.remove.error) : undefined}
          onCancel={close}
          onConfirm={() =>
            void actions.remove.perform(dialog.member.id).then((r) => {
              if (r !== undefined) close();
            })
          }
        />
      ) : null}
      {dialog?.kind === "extras" && data ? (
        <ExtraScopesDrawer
          t={t}
          eid={eid}
          member={dialog.member}
          roles={data.roles}
          rolesAvailable={data.rolesAvailable}
          canManage={canManage}
          saving={actions.saveExtras.busy}
          saveError={actions.saveExtras.error}
          onSave={async (scopes) =>
            (await actions.saveExtras.perform({ userId: dialog.member.id, scopes })) !== undefined
          }
          onClose={close}
          onViewEffective={() => open({ kind: "effective", member: dialog.member })}
        />
      ) : null}
      {dialog?.kind === "effective" ? (
        <EffectivePermissionsDrawer t={t} eid={eid} member={dialog.member} onClose={close} />
      ) : null}
    </div>
  );
}
