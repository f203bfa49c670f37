import { Button, Chip, Skeleton } from "@heroui/react";
import { Building2, ChevronRight, Folder, Pencil, Plus, Trash2, UserMinus, Users } from "lucide-react";
import { useMemo, useState } from "react";
import { userDisplay, type DepartmentNode, type UserOption } from "../../../api/admin";
import { AlertPair, errorText } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import { ConfirmDialog, EmptyState, PageHeader, RefreshButton, SearchField, SectionCard } from "../furniture";
import { AddMembersDialog, DepartmentDialog, LeaderDialog } from "./DepartmentDialogs";
import { countDepartments, deleteBlock, findNode, searchTree } from "./departments-logic";
import { useDepartmentActions, useDepartmentMembers, useDepartmentsData } from "./useDepartments";

type Dialog =
  { kind: "create"; parent?: DepartmentNode } | { kind: "edit" | "delete" | "leader" | "add"; node: DepartmentNode };

export default function DepartmentsPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("departments.noEnterprise")} />;
  return <Departments eid={enterpriseId} />;
}

function Departments({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useDepartmentsData(eid);
  const actions = useDepartmentActions(eid);
  const tree = useMemo(() => query.data?.tree ?? [], [query.data]);
  const users = useMemo(() => query.data?.users ?? [], [query.data]);
  const [selectedId, setSelectedId] = useState<string>();
  const [open, setOpen] = useState<Set<string>>(new Set());
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const selected = selectedId ? findNode(tree, selectedId) : undefined;
  const found = useMemo(() => searchTree(tree, search), [tree, search]);
  const toggle = (id: string) =>
    setOpen((s) => {
      const next = new Set(s);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const show = (d: Dialog) => {
    for (const a of Object.values(actions)) a.reset();
    setDialog(d);
  };
  const close = () => setDialog(null);

  const renderNodes = (nodes: readonly DepartmentNode[], depth: number) =>
    nodes
      .filter((n) => !found || found.visible.has(n.id))
      .map((n) => {
        const hasChildren = (n.children ?? []).length > 0;
        const expanded = found ? found.expanded.has(n.id) : open.has(n.id);
        return (
          <li key={n.id}>
            <div
              className={`group flex items-center gap-1 rounded-md py-1 pr-1 text-sm ${
                n.id === selectedId ? "bg-primary-50 text-primary" : "hover:bg-default-100"
              }`}
              style={{ paddingLeft: `${depth * 14 + 4}px` }}
            >
              {hasChildren ? (
                <button
                  type="button"
                  aria-label={n.name}
                  aria-expanded={expanded}
                  className="rounded p-0.5"
                  onClick={() => toggle(n.id)}
                >
                  <ChevronRight size={14} className={expanded ? "rotate-90" : ""} aria-hidden />
                </button>
              ) : (
                <span className="w-[18px]" />
              )}
              <button
                type="button"
                className="flex flex-1 items-center gap-2 text-left"
                aria-current={n.id === selectedId ? "true" : undefined}
                onClick={() => setSelectedId(n.id)}
              >
                <Folder size={14} aria-hidden />
                <span className="truncate">{n.name}</span>
                <span className="text-xs text-default-500">{n.memberCount ?? 0}</span>
              </button>
              <button
                type="button"
                aria-label={`${t("departments.addChild")} · ${n.name}`}
                title={t("departments.addChild")}
                className="rounded p-0.5 opacity-0 focus:opacity-100 group-hover:opacity-100"
                onClick={() => show({ kind: "create", parent: n })}
              >
                <Plus size={14} aria-hidden />
              </button>
            </div>
            {hasChildren && expanded ? <ul>{renderNodes(n.children, depth + 1)}</ul> : null}
          </li>
        );
      });

  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<Building2 size={20} />}
        eyebrow={t("departments.eyebrow")}
        title={t("departments.title")}
        description={t("departments.description")}
        actions={
          <>
            <RefreshButton query={query} />
            <Button
              size="sm"
              color="primary"
              startContent={<Plus size={14} />}
              onPress={() => show({ kind: "create" })}
            >
              {t("departments.create")}
            </Button>
          </>
        }
      />
      <div className="grid gap-4 lg:grid-cols-[minmax(0,360px)_1fr]">
        <SectionCard
          icon={<Building2 size={16} />}
          title={t("departments.treeTitle")}
          description={t("departments.treeCount", { count: countDepartments(tree) })}
        >
          <div className="flex flex-col gap-2">
            <SearchField label={t("departments.search")} value={search} onChange={setSearch} className="" />
            {query.isPending ? (
              <div className="flex flex-col gap-2">
                {Array.from({ length: 5 }, (_, i) => (
                  <Skeleton key={i} className="h-5 rounded" />
                ))}
              </div>
            ) : tree.length === 0 ? (
              <EmptyState
                compact
                icon={<Building2 size={20} />}
                title={t("departments.empty.title")}
                description={t("departments.empty.description")}
                action={
                  <Button size="sm" color="primary" onPress={() => show({ kind: "create" })}>
                    {t("departments.create")}
                  </Button>
                }
              />
            ) : (
              <ul aria-label={t("departments.treeTitle")}>{renderNodes(tree, 0)}</ul>
            )}
          </div>
        </SectionCard>
        {selected ? (
          <DepartmentDetail
            eid={eid}
            node={selected}
            users={users}
            onEdit={() => show({ kind: "edit", node: selected })}
            onDelete={() => show({ kind: "delete", node: selected })}
            onLeader={() => show({ kind: "leader", node: selected })}
            onAdd={() => show({ kind: "add", node: selected })}
          />
        ) : (
          <div className="pelkor-card rounded-xl bg-content1">
            <EmptyState
              icon={<Building2 size={20} />}
              title={t("departments.noSelection.title")}
              description={t("departments.noSelection.description")}
            />
          </div>
        )}
      </div>

      {dialog?.kind === "create" || dialog?.kind === "edit" ? (
        <DepartmentDialog
          t={t}
          tree={tree}
          {...(dialog.kind === "edit" ? { editing: dialog.node } : {})}
          {...(dialog.kind === "create" && dialog.parent ? { parent: dialog.parent } : {})}
          busy={actions.create.busy || actions.update.busy}
          error={actions.create.error ?? actions.update.error}
          onClose={close}
          onSave={async (d) => {
            if (dialog.kind === "edit") {
              const ok = await actions.update.perform({ id: dialog.node.id, ...d });
              return ok !== undefined;
            }
            const created = await actions.create.perform({
              name: d.name,
              description: d.description,
              ...(d.parentId ? { parentId: d.parentId } : {}),
            });
            if (!created) return false;
            setSelectedId(created.id);
            if (d.parentId) setOpen((s) => new Set([...s, d.parentId!]));
            return true;
          }}
        />
      ) : null}
      {dialog?.kind === "delete" ? (
        <DeleteDialog
          node={dialog.node}
          busy={actions.remove.busy}
          error={actions.remove.error}
          onClose={close}
          onConfirm={() =>
            void actions.remove.perform(dialog.node.id).then((ok) => {
              if (!ok) return;
              setSelectedId(undefined);
              close();
            })
          }
        />
      ) : null}
      {dialog?.kind === "leader" ? (
        <LeaderDialog
          t={t}
          node={dialog.node}
          users={users}
          busy={actions.setLeader.busy}
          error={actions.setLeader.error}
          onClose={close}
          onSave={async (userId) => (await actions.setLeader.perform({ deptId: dialog.node.id, userId })) !== undefined}
        />
      ) : null}
      {dialog?.kind === "add" ? (
        <AddMembersDialog
          t={t}
          eid={eid}
          node={dialog.node}
          users={users}
          busy={actions.addMembers.busy}
          error={actions.addMembers.error}
          onClose={close}
          onSave={async (userIds) =>
            (await actions.addMembers.perform({ deptId: dialog.node.id, userIds })) !== undefined
          }
        />
      ) : null}
    </div>
  );
}

function DeleteDialog(p: {
  node: DepartmentNode;
  busy: boolean;
  error: unknown;
  onClose: () => void;
  onConfirm: () => void;
}) {
  const { t } = useAdminPage();
  const block = deleteBlock(p.node);
  const description =
    block?.kind === "children"
      ? t("departments.deleteBlockedChildren")
      : block?.kind === "members"
        ? t("departments.deleteBlockedMembers", { count: block.count })
        : t("departments.confirmDelete", { name: p.node.name });
  return (
    <ConfirmDialog
      isOpen
      tone="danger"
      title={t("departments.delete")}
      description={description}
      confirmLabel={t("departments.confirmDeleteButton")}
      cancelLabel={t("common.cancel")}
      busy={p.busy}
      confirmDisabled={block !== null}
      {...(p.error ? { error: errorText(p.error) } : {})}
      onCancel={p.onClose}
      onConfirm={p.onConfirm}
    />
  );
}

function DepartmentDetail(p: {
  eid: string;
  node: DepartmentNode;
  users: UserOption[];
  onEdit: () => void;
  onDelete: () => void;
  onLeader: () => void;
  onAdd: () => void;
}) {
  const { t } = useAdminPage();
  const members = useDepartmentMembers(p.eid, p.node.id);
  const { removeMember } = useDepartmentActions(p.eid);
  const leaderUser = p.users.find((u) => u.id === p.node.leaderUserId);
  const leader = p.node.leaderDisplayName || (leaderUser ? userDisplay(leaderUser) : p.node.leaderUserId);
  const rows = members.data ?? [];
  return (
    <SectionCard
      tone="brand"
      icon={<Folder size={16} />}
      title={p.node.name}
      description={p.node.description || t("departments.noDescription")}
      actions={
        <>
          <Button size="sm" variant="flat" startContent={<Pencil size={14} />} onPress={p.onEdit}>
            {t("departments.edit")}
          </Button>
          <Button size="sm" variant="flat" color="danger" startContent={<Trash2 size={14} />} onPress={p.onDelete}>
            {t("departments.delete")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <div className="grid gap-3 sm:grid-cols-2">
          <div className="rounded-lg border border-default-200 p-3">
            <div className="flex items-center justify-between">
              <span className="text-xs text-default-500">{t("departments.leader")}</span>
              <Button size="sm" variant="light" onPress={p.onLeader}>
                {t("departments.setLeader")}
              </Button>
            </div>
            <p className="text-sm font-medium" data-testid="department-leader">
              {leader || t("departments.noLeader")}
            </p>
          </div>
          <div className="rounded-lg border border-default-200 p-3">
            <span className="text-xs text-default-500">{t("departments.children")}</span>
            <p className="text-sm font-medium">{(p.node.children ?? []).length}</p>
          </div>
        </div>
        <div className="flex items-center justify-between">
          <h3 className="text-sm font-semibold">
            {t("departments.members")} ({rows.length})
          </h3>
          <Button
            size="sm"
            variant="flat"
            startContent={<Users size={14} />}
            isDisabled={p.users.length === 0}
            onPress={p.onAdd}
          >
            {t("departments.addMembers")}
          </Button>
        </div>
        <AlertPair {...removeMember.alerts.props} success="" />
        {members.isPending ? (
          <div className="flex flex-col gap-2">
            {Array.from({ length: 3 }, (_, i) => (
              <Skeleton key={i} className="h-8 rounded" />
            ))}
          </div>
        ) : rows.length === 0 ? (
          <p className="text-sm text-default-500">{t("departments.noMembers")}</p>
        ) : (
          <ul aria-label={t("departments.members")} className="flex flex-col divide-y divide-default-100">
            {rows.map((m) => {
              const name = m.displayName || m.email || m.userId;
              return (
                <li key={m.userId} className="flex items-center gap-3 py-2">
                  <span
                    aria-hidden
                    className="flex h-8 w-8 items-center justify-center rounded-full bg-primary-100 text-sm text-primary"
                  >
                    {name.slice(0, 1).toUpperCase()}
                  </span>
                  <span className="flex flex-1 flex-col">
                    <span className="text-sm">{name}</span>
                    {m.email && m.email !== name ? <span className="text-xs text-default-500">{m.email}</span> : null}
                  </span>
                  {m.userId === p.node.leaderUserId ? (
                    <Chip size="sm" color="primary" variant="flat">
                      {t("departments.leaderChip")}
                    </Chip>
                  ) : m.isManager ? (
                    <Chip size="sm" variant="flat">
                      {t("departments.managerChip")}
                    </Chip>
                  ) : null}
                  <Button
                    size="sm"
                    variant="light"
                    color="danger"
                    isIconOnly
                    aria-label={`${t("departments.removeMember")} · ${name}`}
                    title={t("departments.removeMember")}
                    onPress={() => void removeMember.perform({ deptId: p.node.id, userId: m.userId })}
                  >
                    <UserMinus size={14} aria-hidden />
                  </Button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </SectionCard>
  );
}
