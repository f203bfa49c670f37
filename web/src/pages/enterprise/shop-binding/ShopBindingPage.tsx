import { Button, Checkbox, Chip, Input, Skeleton, Tab, Tabs, Textarea } from "@heroui/react";
import { Crown, Eye, Pencil, Plus, RefreshCw, Search, Store } from "lucide-react";
import { useMemo, useState } from "react";
import { flattenDepartments, type ShopGrant, type ShopGroupReply } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  type AdminColumn,
  AdminDrawer,
  AdminTable,
  ConfirmDialog,
  EmptyState,
  PageHeader,
  SearchField,
  SelectField,
} from "../furniture";
import { canGrant, directBindings, filterGrants, toggleVisible, type Selection } from "./shop-binding-logic";
import { useShopBindingActions, useShopBindingData, useShopGroupMembers, useShopGroups } from "./useShopBinding";

const LEVELS = ["read", "write", "admin"] as const;
const LEVEL_ICON = { read: Eye, write: Pencil, admin: Crown } as const;
const LEVEL_COLOUR = { read: "default", write: "warning", admin: "danger" } as const;
const EMPTY: Selection = { shops: [], groups: [], users: [], depts: [] };

export default function ShopBindingPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("shopBinding.noEnterprise")} />;
  return <ShopBinding eid={enterpriseId} />;
}

function LevelChip({ t, level }: { t: Translate; level: string }) {
  const Icon = LEVEL_ICON[level as keyof typeof LEVEL_ICON] ?? Eye;
  return (
    <Chip
      size="sm"
      variant="flat"
      color={LEVEL_COLOUR[level as keyof typeof LEVEL_COLOUR] ?? "default"}
      startContent={<Icon size={12} />}
    >
      {t(`shopBinding.level.${level}`, { defaultValue: level })}
    </Chip>
  );
}

function ShopBinding({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const data = useShopBindingData(eid);
  const groups = useShopGroups(eid);
  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<Store size={20} />}
        eyebrow={t("shopBinding.eyebrow")}
        title={t("shopBinding.title")}
        description={t("shopBinding.description")}
        actions={
          <Button
            size="sm"
            variant="flat"
            startContent={<RefreshCw size={14} />}
            isLoading={data.isFetching || groups.isFetching}
            onPress={() => {
              void data.refetch();
              void groups.refetch();
            }}
          >
            {t("common.refresh")}
          </Button>
        }
      />
      <Tabs aria-label={t("shopBinding.title")}>
        <Tab key="grant" title={t("shopBinding.tabs.grant")}>
          <BulkGrant eid={eid} />
        </Tab>
        <Tab key="bindings" title={t("shopBinding.tabs.bindings", { count: data.data?.grants.length ?? 0 })}>
          <Bindings eid={eid} />
        </Tab>
        <Tab key="groups" title={t("shopBinding.tabs.groups", { count: groups.data?.length ?? 0 })}>
          <Groups eid={eid} />
        </Tab>
      </Tabs>
    </div>
  );
}

function Picker(p: {
  title: string;
  search: string;
  items: Array<{ id: string; label: string; hint: string; status?: string }>;
  loading: boolean;
  selected: string[];
  onChange: (ids: string[]) => void;
  chips?: React.ReactNode;
  empty: string;
  noMatch: string;
}) {
  const { t } = useAdminPage();
  const [q, setQ] = useState("");
  const needle = q.trim().toLowerCase();
  const shown = p.items.filter((i) => !needle || `${i.label} ${i.hint} ${i.id}`.toLowerCase().includes(needle));
  return (
    <section
      aria-label={p.title}
      className="flex min-h-[440px] flex-col gap-2 rounded-xl border border-default-200 p-3"
    >
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">{p.title}</h3>
        <span className="flex items-center gap-2">
          <Chip size="sm" variant="flat">
            {p.selected.length} / {p.items.length}
          </Chip>
          <Button
            size="sm"
            variant="light"
            onPress={() =>
              p.onChange(
                toggleVisible(
                  p.selected,
                  shown.map((i) => i.id),
                ),
              )
            }
          >
            {t("shopBinding.toggle")}
          </Button>
        </span>
      </div>
      <Input size="sm" aria-label={p.search} placeholder={p.search} value={q} onValueChange={setQ} />
      {p.chips}
      {p.loading ? (
        Array.from({ length: 5 }, (_, i) => <Skeleton key={i} className="h-6 rounded" />)
      ) : shown.length === 0 ? (
        <p className="text-sm text-default-500">{needle ? p.noMatch : p.empty}</p>
      ) : (
        <div className="flex max-h-80 flex-col gap-1 overflow-auto">
          {shown.map((i) => (
            <Checkbox
              key={i.id}
              size="sm"
              isSelected={p.selected.includes(i.id)}
              onValueChange={(on) => p.onChange(on ? [...p.selected, i.id] : p.selected.filter((x) => x !== i.id))}
            >
              <span className="flex items-center gap-2">
                <span>{i.label}</span>
                <span className="text-xs text-default-500">{i.hint}</span>
                {i.status ? (
                  <Chip size="sm" variant="flat" color={i.status === "active" ? "success" : "default"}>
                    {i.status}
                  </Chip>
                ) : null}
              </span>
            </Checkbox>
          ))}
        </div>
      )}
    </section>
  );
}

function BulkGrant({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const data = useShopBindingData(eid);
  const groups = useShopGroups(eid);
  const { grant } = useShopBindingActions(eid);
  const [s, setS] = useState<Selection>(EMPTY);
  const [level, setLevel] = useState("write");
  const [result, setResult] = useState("");
  const [error, setError] = useState("");
  const groupsAvailable = groups.isSuccess && groups.data !== null;
  const deptsAvailable = (data.data?.departmentsAvailable ?? false) && groupsAvailable;
  const departments = flattenDepartments(data.data?.departments ?? []);
  const ok = canGrant(s, groupsAvailable, deptsAvailable);
  const expanding = s.groups.length > 0 || s.depts.length > 0;
  const chipToggle = (key: "groups" | "depts", id: string) =>
    setS((x) => ({ ...x, [key]: x[key].includes(id) ? x[key].filter((v) => v !== id) : [...x[key], id] }));

  const submit = async () => {
    setResult("");
    setError("");
    if (!ok) {
      setError(t("shopBinding.needBoth"));
      return;
    }
    const r = await grant.perform({
      shopIds: s.shops,
      ...(groupsAvailable && s.groups.length ? { shopGroupIds: s.groups } : {}),
      userIds: s.users,
      ...(deptsAvailable && s.depts.length ? { deptIds: s.depts } : {}),
      permission: level,
    });
    if (!r) return;
    const failed = Array.isArray(r.failed) ? r.failed.length : 0;
    setResult(
      t("shopBinding.granted", { created: r.created, skipped: r.skipped }) +
        (failed ? ` · ${t("shopBinding.failedCount", { count: failed })}` : ""),
    );
    setS(EMPTY);
  };

  return (
    <div className="flex flex-col gap-4">
      <p className="rounded-lg border border-warning-200 bg-warning-50 p-3 text-sm text-warning-800">
        {t("shopBinding.note")}
      </p>
      <div className="grid gap-4 lg:grid-cols-2">
        <Picker
          title={t("shopBinding.shops")}
          search={t("shopBinding.searchShops")}
          loading={data.isPending}
          items={(data.data?.shops ?? []).map((x) => ({
            id: x.id,
            label: x.name,
            hint: [x.id, x.platform].filter(Boolean).join(" · "),
            ...(x.status ? { status: x.status } : {}),
          }))}
          selected={s.shops}
          onChange={(shops) => setS((x) => ({ ...x, shops }))}
          empty={t("shopBinding.noShops")}
          noMatch={t("shopBinding.noMatchShops")}
          chips={
            groups.isPending ? null : !groupsAvailable ? (
              <p className="text-xs text-warning-700">{t("shopBinding.groupsPendingNote")}</p>
            ) : groups.data!.length === 0 ? (
              <p className="text-xs text-default-500">{t("shopBinding.noGroupsNote")}</p>
            ) : (
              <div className="flex flex-wrap gap-1">
                {groups.data!.map((g) => (
                  <Chip
                    key={g.id}
                    size="sm"
                    as="button"
                    variant={s.groups.includes(g.id) ? "solid" : "flat"}
                    color="primary"
                    aria-pressed={s.groups.includes(g.id)}
                    onClick={() => chipToggle("groups", g.id)}
                  >
                    {g.name} · {g.shopCount ?? 0}
                  </Chip>
                ))}
              </div>
            )
          }
        />
        <Picker
          title={t("shopBinding.users")}
          search={t("shopBinding.searchUsers")}
          loading={data.isPending}
          items={(data.data?.users ?? []).map((u) => ({ id: u.id, label: u.display, hint: u.primaryEmail ?? u.id }))}
          selected={s.users}
          onChange={(users) => setS((x) => ({ ...x, users }))}
          empty={t("shopBinding.noUsers")}
          noMatch={t("shopBinding.noMatchUsers")}
          chips={
            !deptsAvailable ? (
              <p className="text-xs text-warning-700">{t("shopBinding.deptsPendingNote")}</p>
            ) : departments.length === 0 ? (
              <p className="text-xs text-default-500">{t("shopBinding.noDepts")}</p>
            ) : (
              <div className="flex flex-wrap gap-1">
                {departments.map((d) => (
                  <Chip
                    key={d.id}
                    size="sm"
                    as="button"
                    variant={s.depts.includes(d.id) ? "solid" : "flat"}
                    color="secondary"
                    aria-pressed={s.depts.includes(d.id)}
                    onClick={() => chipToggle("depts", d.id)}
                  >
                    {d.name}
                  </Chip>
                ))}
              </div>
            )
          }
        />
      </div>
      <div
        className="flex flex-wrap items-center gap-2 rounded-xl border border-default-200 p-3"
        aria-label={t("shopBinding.summary")}
      >
        <span className="text-sm">{t("shopBinding.summary")}</span>
        <Chip size="sm">{t("shopBinding.nShops", { count: s.shops.length })}</Chip>
        {s.groups.length ? <Chip size="sm">{t("shopBinding.nGroups", { count: s.groups.length })}</Chip> : null}
        <span>×</span>
        <Chip size="sm">{t("shopBinding.nUsers", { count: s.users.length })}</Chip>
        {s.depts.length ? <Chip size="sm">{t("shopBinding.nDepts", { count: s.depts.length })}</Chip> : null}
        <SelectField
          label={t("shopBinding.permission")}
          hideLabel
          value={level}
          onChange={setLevel}
          options={LEVELS.map((l) => ({ value: l, label: t(`shopBinding.level.${l}`) }))}
        />
        <span className="flex-1 text-sm text-default-600">
          {expanding
            ? t("shopBinding.directPlus", { count: directBindings(s) })
            : t("shopBinding.direct", { count: directBindings(s) })}
        </span>
        <Button color="primary" isDisabled={!ok} isLoading={grant.busy} onPress={() => void submit()}>
          {t("shopBinding.grant")}
        </Button>
      </div>
      {result ? (
        <p role="status" className="text-sm text-success-700">
          {result}
        </p>
      ) : null}
      {error || grant.alerts.props.error ? (
        <p role="alert" className="text-sm text-danger">
          {error || grant.alerts.props.error}
        </p>
      ) : null}
    </div>
  );
}

function Bindings({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const data = useShopBindingData(eid);
  const { revokeMany, revokeOne } = useShopBindingActions(eid);
  const [search, setSearch] = useState("");
  const [level, setLevel] = useState("all");
  const [ticked, setTicked] = useState<string[]>([]);
  const [confirm, setConfirm] = useState<{ kind: "one"; grant: ShopGrant } | { kind: "many" }>();
  const grants = useMemo(() => data.data?.grants ?? [], [data.data]);
  const rows = useMemo(() => filterGrants(grants, search, level), [grants, search, level]);
  const allTicked = rows.length > 0 && rows.every((r) => ticked.includes(r.id));
  const columns: AdminColumn<ShopGrant>[] = [
    {
      key: "tick",
      header: (
        <Checkbox
          size="sm"
          aria-label={t("shopBinding.tickAll")}
          isSelected={allTicked}
          onValueChange={(on) => setTicked(on ? rows.map((r) => r.id) : [])}
        />
      ),
      width: "6%",
      cell: (g) => (
        <Checkbox
          size="sm"
          aria-label={`${g.shopName ?? g.shopId} · ${g.userDisplayName ?? g.userId}`}
          isSelected={ticked.includes(g.id)}
          onValueChange={(on) => setTicked((ids) => (on ? [...ids, g.id] : ids.filter((x) => x !== g.id)))}
        />
      ),
    },
    { key: "shop", header: t("shopBinding.col.shop"), width: "26%", cell: (g) => g.shopName || g.shopId },
    {
      key: "member",
      header: t("shopBinding.col.member"),
      width: "28%",
      cell: (g) => (
        <span className="flex flex-col">
          <span>{g.userDisplayName || g.userId}</span>
          {g.userEmail && g.userEmail !== g.userDisplayName ? (
            <span className="text-xs text-default-500">{g.userEmail}</span>
          ) : null}
        </span>
      ),
    },
    {
      key: "level",
      header: t("shopBinding.col.permission"),
      width: "14%",
      cell: (g) => <LevelChip t={t} level={g.permission} />,
    },
    {
      key: "at",
      header: t("shopBinding.col.granted"),
      width: "14%",
      cell: (g) =>
        g.createdAt && !Number.isNaN(Date.parse(g.createdAt)) ? new Date(g.createdAt).toLocaleDateString() : "—",
    },
    {
      key: "actions",
      header: t("shopBinding.col.actions"),
      width: "12%",
      align: "end",
      cell: (g) => (
        <Button size="sm" variant="light" color="danger" onPress={() => setConfirm({ kind: "one", grant: g })}>
          {t("shopBinding.revoke")}
        </Button>
      ),
    },
  ];
  const action = confirm?.kind === "many" ? revokeMany : revokeOne;
  return (
    <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
      <div className="flex flex-wrap items-center gap-3">
        <SearchField label={t("shopBinding.searchBindings")} value={search} onChange={setSearch} />
        <SelectField
          label={t("shopBinding.permission")}
          hideLabel
          value={level}
          onChange={setLevel}
          options={[
            { value: "all", label: t("shopBinding.level.all") },
            ...LEVELS.map((l) => ({ value: l, label: t(`shopBinding.level.${l}`) })),
          ]}
        />
        <span className="flex-1 text-sm text-default-600">
          {t("shopBinding.countLine", { shown: rows.length, total: grants.length })}
        </span>
        {ticked.length ? (
          <Button size="sm" color="danger" variant="flat" onPress={() => setConfirm({ kind: "many" })}>
            {t("shopBinding.revokeSelected", { count: ticked.length })}
          </Button>
        ) : null}
      </div>
      <AdminTable
        ariaLabel={t("shopBinding.tabs.bindings", { count: grants.length })}
        columns={columns}
        rows={rows}
        rowKey={(g) => g.id}
        loading={data.isPending}
        empty={
          grants.length === 0 ? (
            <EmptyState
              icon={<Store size={20} />}
              title={t("shopBinding.empty.title")}
              description={t("shopBinding.empty.description")}
            />
          ) : (
            <EmptyState icon={<Search size={20} />} title={t("shopBinding.empty.noMatch")} description="" />
          )
        }
      />
      {confirm ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("shopBinding.revoke")}
          description={
            confirm.kind === "many"
              ? t("shopBinding.confirmRevokeMany", { count: ticked.length })
              : t("shopBinding.confirmRevoke", {
                  member: confirm.grant.userDisplayName || confirm.grant.userEmail || confirm.grant.userId,
                  shop: confirm.grant.shopName || confirm.grant.shopId,
                  permission: t(`shopBinding.level.${confirm.grant.permission}`, {
                    defaultValue: confirm.grant.permission,
                  }),
                })
          }
          confirmLabel={t("shopBinding.revoke")}
          cancelLabel={t("common.cancel")}
          busy={action.busy}
          {...(action.error ? { error: errorText(action.error) } : {})}
          onCancel={() => setConfirm(undefined)}
          onConfirm={() => {
            const run = confirm.kind === "many" ? revokeMany.perform(ticked) : revokeOne.perform(confirm.grant.id);
            void run.then((ok) => {
              if (!ok) return;
              setTicked((ids) => (confirm.kind === "many" ? [] : ids.filter((x) => x !== confirm.grant.id)));
              setConfirm(undefined);
            });
          }}
        />
      ) : null}
    </div>
  );
}

function Groups({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const groups = useShopGroups(eid);
  const { removeGroup } = useShopBindingActions(eid);
  const [editing, setEditing] = useState<{ group?: ShopGroupReply }>();
  const [deleting, setDeleting] = useState<ShopGroupReply>();
  if (groups.isSuccess && groups.data === null) {
    return (
      <div className="rounded-xl border border-warning-200 bg-warning-50 p-4 text-sm text-warning-800">
        <p className="font-semibold">{t("shopBinding.groupsPendingTitle")}</p>
        <p>{t("shopBinding.groupsPendingDescription")}</p>
      </div>
    );
  }
  const list = groups.data ?? [];
  const columns: AdminColumn<ShopGroupReply>[] = [
    { key: "name", header: t("shopBinding.group.name"), width: "30%", cell: (g) => g.name },
    { key: "desc", header: t("shopBinding.group.description"), width: "34%", cell: (g) => g.description || "—" },
    {
      key: "count",
      header: t("shopBinding.group.count"),
      width: "16%",
      cell: (g) => <Chip size="sm">{t("shopBinding.nShops", { count: g.shopCount ?? 0 })}</Chip>,
    },
    {
      key: "actions",
      header: t("shopBinding.col.actions"),
      width: "20%",
      align: "end",
      cell: (g) => (
        <span className="flex justify-end gap-1">
          <Button size="sm" variant="light" onPress={() => setEditing({ group: g })}>
            {t("shopBinding.group.edit")}
          </Button>
          <Button size="sm" variant="light" color="danger" onPress={() => setDeleting(g)}>
            {t("shopBinding.group.delete")}
          </Button>
        </span>
      ),
    },
  ];
  return (
    <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
      <div className="flex items-center justify-between">
        <span className="text-sm text-default-600">{t("shopBinding.group.total", { total: list.length })}</span>
        <Button size="sm" color="primary" startContent={<Plus size={14} />} onPress={() => setEditing({})}>
          {t("shopBinding.group.create")}
        </Button>
      </div>
      <AdminTable
        ariaLabel={t("shopBinding.tabs.groups", { count: list.length })}
        columns={columns}
        rows={list}
        rowKey={(g) => g.id}
        loading={groups.isPending}
        empty={
          <EmptyState
            icon={<Store size={20} />}
            title={t("shopBinding.group.emptyTitle")}
            description={t("shopBinding.group.emptyDescription")}
          />
        }
      />
      {editing ? (
        <GroupDrawer
          eid={eid}
          {...(editing.group ? { group: editing.group } : {})}
          onClose={() => setEditing(undefined)}
        />
      ) : null}
      {deleting ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("shopBinding.group.delete")}
          description={t("shopBinding.group.confirmDelete", { name: deleting.name })}
          confirmLabel={t("shopBinding.group.delete")}
          cancelLabel={t("common.cancel")}
          busy={removeGroup.busy}
          {...(removeGroup.error ? { error: errorText(removeGroup.error) } : {})}
          onCancel={() => setDeleting(undefined)}
          onConfirm={() => void removeGroup.perform(deleting.id).then((ok) => ok && setDeleting(undefined))}
        />
      ) : null}
    </div>
  );
}

function GroupDrawer({ eid, group, onClose }: { eid: string; group?: ShopGroupReply; onClose: () => void }) {
  const { t } = useAdminPage();
  const data = useShopBindingData(eid);
  const members = useShopGroupMembers(eid, group?.id);
  const { saveGroup } = useShopBindingActions(eid);
  const [name, setName] = useState(group?.name ?? "");
  const [description, setDescription] = useState(group?.description ?? "");
  const [shopIds, setShopIds] = useState<string[] | null>(group ? null : []);
  const [q, setQ] = useState("");
  const [local, setLocal] = useState("");
  // Editing preloads the group's shops once.
  const chosen = shopIds ?? members.data ?? [];
  const shops = data.data?.shops ?? [];
  const needle = q.trim().toLowerCase();
  const shown = shops.filter((s) => !needle || `${s.name} ${s.id}`.toLowerCase().includes(needle));
  const nameOf = (id: string) => shops.find((s) => s.id === id)?.name ?? id;
  const submit = () => {
    if (!name.trim()) {
      setLocal(t("shopBinding.group.nameRequired"));
      return;
    }
    setLocal("");
    void saveGroup
      .perform({ ...(group ? { id: group.id } : {}), name: name.trim(), description, shopIds: chosen })
      .then((ok) => ok && onClose());
  };
  return (
    <AdminDrawer
      isOpen
      size="lg"
      title={group ? t("shopBinding.group.editTitle") : t("shopBinding.group.create")}
      subtitle={group ? group.name : t("shopBinding.group.subtitle")}
      onClose={onClose}
      footer={
        <div className="flex w-full items-center justify-between">
          <span className="text-sm text-default-600">{t("shopBinding.group.selected", { count: chosen.length })}</span>
          <span className="flex gap-2">
            <Button variant="light" onPress={onClose}>
              {t("common.cancel")}
            </Button>
            <Button color="primary" isLoading={saveGroup.busy} onPress={submit}>
              {group ? t("common.save") : t("shopBinding.group.createButton")}
            </Button>
          </span>
        </div>
      }
    >
      <div className="flex flex-col gap-3">
        <Input
          isRequired
          label={t("shopBinding.group.name")}
          placeholder={t("shopBinding.group.namePlaceholder")}
          value={name}
          onValueChange={setName}
        />
        <Textarea
          label={t("shopBinding.group.description")}
          placeholder={t("shopBinding.group.descriptionPlaceholder")}
          value={description}
          onValueChange={setDescription}
        />
        <p className="text-sm font-medium">{t("shopBinding.group.members", { count: chosen.length })}</p>
        <Input
          size="sm"
          aria-label={t("shopBinding.searchShops")}
          placeholder={t("shopBinding.searchShops")}
          value={q}
          onValueChange={setQ}
        />
        <div className="flex flex-wrap gap-1">
          {chosen.slice(0, 8).map((id) => (
            <Chip key={id} size="sm" onClose={() => setShopIds(chosen.filter((x) => x !== id))}>
              {nameOf(id)}
            </Chip>
          ))}
          {chosen.length > 8 ? <Chip size="sm">+{chosen.length - 8}</Chip> : null}
        </div>
        <div className="flex h-[300px] flex-col gap-1 overflow-auto">
          {shown.map((s) => (
            <Checkbox
              key={s.id}
              size="sm"
              isSelected={chosen.includes(s.id)}
              onValueChange={(on) => setShopIds(on ? [...chosen, s.id] : chosen.filter((x) => x !== s.id))}
            >
              {s.name}
            </Checkbox>
          ))}
        </div>
        {local || saveGroup.error ? (
          <p role="alert" className="text-sm text-danger">
            {local || errorText(saveGroup.error)}
          </p>
        ) : null}
      </div>
    </AdminDrawer>
  );
}
