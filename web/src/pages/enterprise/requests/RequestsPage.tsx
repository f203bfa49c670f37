import { Button, Checkbox, Input, Tab, Tabs, Textarea } from "@heroui/react";
import { GitPullRequestArrow, Inbox, RefreshCw, ServerOff } from "lucide-react";
import { useState } from "react";
import { isEndpointUnavailable, type AccessRequest } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  AdminTable,
  ConfirmDialog,
  EmptyState,
  FormDialog,
  PageHeader,
  SelectField,
  type AdminColumn,
} from "../furniture";
import { MODULE_TARGETS, requestTime, STATE_DOT, targetSummary } from "./requests-logic";
import { useMyRequests, useRequestActions, useRequestQueue, useRequestTargets } from "./useRequests";

const LEVELS = ["read", "write", "admin"] as const;
const TYPES = ["shop", "module", "role"] as const;

export default function RequestsPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId) return <NoEnterprise title={t("common.noEnterprise")} description={t("requests.noEnterprise")} />;
  return <Requests eid={enterpriseId} />;
}

function Requests({ eid }: { eid: string }) {
  const { t, permissions } = useAdminPage();
  const [tab, setTab] = useState("submit");
  const canDecide = permissions.has("shared:team:manage");
  const mine = useMyRequests(eid);
  const unavailable = mine.isError && isEndpointUnavailable(mine.error);
  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<GitPullRequestArrow size={20} />}
        eyebrow={t("requests.eyebrow")}
        title={t("requests.title")}
        description={t("requests.description")}
      />
      {unavailable ? (
        <div className="pelkor-card rounded-xl bg-content1">
          <EmptyState
            icon={<ServerOff size={20} />}
            title={t("requests.pendingTitle")}
            description={t("requests.pendingDescription")}
          />
        </div>
      ) : (
        <Tabs aria-label={t("requests.title")} selectedKey={tab} onSelectionChange={(k) => setTab(String(k))}>
          <Tab key="submit" title={t("requests.tabs.submit")}>
            <SubmitForm eid={eid} />
          </Tab>
          <Tab key="mine" title={t("requests.tabs.mine")}>
            <MyRequests eid={eid} />
          </Tab>
          {canDecide ? (
            <Tab key="queue" title={t("requests.tabs.queue")}>
              <Queue eid={eid} />
            </Tab>
          ) : null}
        </Tabs>
      )}
    </div>
  );
}

const levelLabel = (t: Translate, level: string) => t(`requests.level.${level}`, { defaultValue: level });
const typeLabel = (t: Translate, type: string) => t(`requests.type.${type}`, { defaultValue: type });

function SubmitForm({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const targets = useRequestTargets(eid);
  const { submit } = useRequestActions(eid);
  const [type, setType] = useState<(typeof TYPES)[number]>("shop");
  const [chosen, setChosen] = useState<string[]>([]);
  const [level, setLevel] = useState("read");
  const [reason, setReason] = useState("");
  const [search, setSearch] = useState("");
  const [local, setLocal] = useState("");
  const [sent, setSent] = useState("");
  const q = search.trim().toLowerCase();
  const options =
    type === "shop"
      ? (targets.data?.shops ?? [])
          .filter((s) => !q || s.name.toLowerCase().includes(q) || s.id.toLowerCase().includes(q))
          .map((s) => ({ id: s.id, label: s.name, hint: s.platform }))
      : type === "module"
        ? MODULE_TARGETS.map((m) => ({ id: m.id, label: m.label, hint: m.id }))
        : (targets.data?.roles ?? []).map((r) => ({ id: r.id, label: r.label, hint: r.name }));
  const changeType = (next: string) => {
    setType(next as (typeof TYPES)[number]);
    setChosen([]);
    setLocal("");
    setSent("");
    submit.reset();
  };
  const send = async () => {
    if (chosen.length === 0) {
      setLocal(t("requests.submit.needTarget"));
      return;
    }
    setLocal("");
    const ok = await submit.perform({ targetType: type, targetIds: chosen, requestedPermission: level, reason });
    if (!ok) return;
    setSent(t("requests.submit.done", { count: chosen.length }));
    setChosen([]);
    setReason("");
  };
  const none =
    type === "shop"
      ? (targets.data?.shops ?? []).length === 0
        ? t("requests.submit.noShops")
        : t("requests.submit.noMatchShops")
      : t("requests.submit.noRoles");
  return (
    <div className="pelkor-card flex flex-col gap-4 rounded-xl bg-content1 p-4">
      <div className="grid gap-3 sm:grid-cols-2">
        <SelectField
          label={t("requests.submit.type")}
          value={type}
          onChange={changeType}
          options={TYPES.map((x) => ({ value: x, label: typeLabel(t, x) }))}
        />
        <SelectField
          label={t("requests.submit.level")}
          value={level}
          onChange={setLevel}
          options={LEVELS.map((x) => ({ value: x, label: levelLabel(t, x) }))}
        />
      </div>
      {type === "shop" ? (
        <Input
          size="sm"
          aria-label={t("requests.submit.searchShops")}
          placeholder={t("requests.submit.searchShops")}
          value={search}
          onValueChange={setSearch}
        />
      ) : null}
      <fieldset className="max-h-72 overflow-auto rounded-lg border border-default-200 p-2">
        <legend className="px-1 text-xs text-default-600">{t("requests.submit.targets")}</legend>
        {targets.isPending && type !== "module" ? (
          <p className="text-sm text-default-500">{t("requests.submit.loading")}</p>
        ) : options.length === 0 ? (
          <p className="text-sm text-default-500">{none}</p>
        ) : (
          <div className="flex flex-col gap-1">
            {options.map((o) => (
              <Checkbox
                key={o.id}
                size="sm"
                isSelected={chosen.includes(o.id)}
                onValueChange={(on) => setChosen((ids) => (on ? [...ids, o.id] : ids.filter((x) => x !== o.id)))}
              >
                <span className="flex items-center gap-2">
                  <span>{o.label}</span>
                  <span className="font-mono text-xs text-default-500">{o.hint}</span>
                </span>
              </Checkbox>
            ))}
          </div>
        )}
      </fieldset>
      <Textarea
        label={t("requests.submit.reason")}
        placeholder={t("requests.submit.reasonPlaceholder")}
        minRows={3}
        maxRows={6}
        value={reason}
        onValueChange={setReason}
      />
      <div className="flex items-center justify-between">
        <span className="text-sm text-default-600">{t("requests.submit.selected", { count: chosen.length })}</span>
        <Button color="primary" isDisabled={chosen.length === 0} isLoading={submit.busy} onPress={() => void send()}>
          {t("requests.submit.button")}
        </Button>
      </div>
      {local || submit.error ? (
        <p role="alert" className="text-sm text-danger">
          {local || errorText(submit.error)}
        </p>
      ) : null}
      {sent ? (
        <p role="status" className="text-sm text-success-700">
          {sent}
        </p>
      ) : null}
    </div>
  );
}

function StateChip({ state }: { state: string }) {
  const { t } = useAdminPage();
  return (
    <span className="flex items-center gap-1">
      <span aria-hidden className={`h-2 w-2 rounded-full ${STATE_DOT[state] ?? "bg-default-400"}`} />
      {t(`requests.state.${state}`, { defaultValue: state })}
    </span>
  );
}

function targetCell(t: Translate, r: AccessRequest) {
  return `${typeLabel(t, r.targetType)} · ${targetSummary(r, (count) => t("requests.manyTargets", { count }))}`;
}

function MyRequests({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useMyRequests(eid);
  const { cancel } = useRequestActions(eid);
  const [cancelling, setCancelling] = useState<AccessRequest>();
  const rows = query.data ?? [];
  const columns: AdminColumn<AccessRequest>[] = [
    { key: "target", header: t("requests.col.target"), width: "28%", cell: (r) => targetCell(t, r) },
    { key: "level", header: t("requests.col.level"), width: "10%", cell: (r) => levelLabel(t, r.requestedPermission) },
    { key: "reason", header: t("requests.col.reason"), width: "22%", cell: (r) => r.reason || "—" },
    { key: "state", header: t("requests.col.state"), width: "12%", cell: (r) => <StateChip state={r.state} /> },
    { key: "time", header: t("requests.col.time"), width: "16%", cell: (r) => requestTime(r.createdAt) },
    {
      key: "actions",
      header: t("requests.col.actions"),
      width: "12%",
      align: "end",
      cell: (r) =>
        r.state === "pending" ? (
          <Button size="sm" variant="light" color="danger" onPress={() => setCancelling(r)}>
            {t("requests.cancel")}
          </Button>
        ) : (
          "—"
        ),
    },
  ];
  return (
    <ListCard
      title={t("requests.mineCount", { count: rows.length })}
      refresh={() => void query.refetch()}
      fetching={query.isFetching}
    >
      <AdminTable
        ariaLabel={t("requests.tabs.mine")}
        columns={columns}
        rows={rows}
        rowKey={(r) => r.id}
        loading={query.isPending}
        empty={
          <EmptyState
            icon={<Inbox size={20} />}
            title={t("requests.emptyMine.title")}
            description={t("requests.emptyMine.description")}
          />
        }
      />
      {cancelling ? (
        <ConfirmDialog
          isOpen
          tone="warning"
          title={t("requests.cancel")}
          description={t("requests.confirmCancel")}
          confirmLabel={t("requests.confirmCancelButton")}
          cancelLabel={t("common.cancel")}
          busy={cancel.busy}
          {...(cancel.error ? { error: errorText(cancel.error) } : {})}
          onCancel={() => setCancelling(undefined)}
          onConfirm={() => void cancel.perform(cancelling.id).then((ok) => ok && setCancelling(undefined))}
        />
      ) : null}
    </ListCard>
  );
}

function ListCard(p: { title: string; refresh: () => void; fetching: boolean; children: React.ReactNode }) {
  const { t } = useAdminPage();
  return (
    <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">{p.title}</h3>
        <Button
          size="sm"
          variant="flat"
          startContent={<RefreshCw size={14} />}
          isLoading={p.fetching}
          onPress={p.refresh}
        >
          {t("common.refresh")}
        </Button>
      </div>
      {p.children}
    </div>
  );
}

function Queue({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useRequestQueue(eid, true);
  const { decide } = useRequestActions(eid);
  const [deciding, setDeciding] = useState<{ request: AccessRequest; decision: "approve" | "reject" }>();
  const [note, setNote] = useState("");
  const rows = query.data ?? [];
  const open = (request: AccessRequest, decision: "approve" | "reject") => {
    decide.reset();
    setNote("");
    setDeciding({ request, decision });
  };
  const columns: AdminColumn<AccessRequest>[] = [
    { key: "requester", header: t("requests.col.requester"), width: "16%", cell: (r) => r.requesterUserId },
    { key: "target", header: t("requests.col.target"), width: "24%", cell: (r) => targetCell(t, r) },
    { key: "level", header: t("requests.col.level"), width: "10%", cell: (r) => levelLabel(t, r.requestedPermission) },
    { key: "reason", header: t("requests.col.reason"), width: "18%", cell: (r) => r.reason || "—" },
    { key: "time", header: t("requests.col.time"), width: "14%", cell: (r) => requestTime(r.createdAt) },
    {
      key: "actions",
      header: t("requests.col.actions"),
      width: "18%",
      align: "end",
      cell: (r) => (
        <span className="flex justify-end gap-1">
          <Button size="sm" color="success" variant="flat" onPress={() => open(r, "approve")}>
            {t("requests.approve")}
          </Button>
          <Button size="sm" color="danger" variant="flat" onPress={() => open(r, "reject")}>
            {t("requests.reject")}
          </Button>
        </span>
      ),
    },
  ];
  return (
    <ListCard
      title={t("requests.queueCount", { count: rows.length })}
      refresh={() => void query.refetch()}
      fetching={query.isFetching}
    >
      <AdminTable
        ariaLabel={t("requests.tabs.queue")}
        columns={columns}
        rows={rows}
        rowKey={(r) => r.id}
        loading={query.isPending}
        empty={
          <EmptyState
            icon={<Inbox size={20} />}
            title={t("requests.emptyQueue.title")}
            description={t("requests.emptyQueue.description")}
          />
        }
      />
      {deciding ? (
        <FormDialog
          isOpen
          title={deciding.decision === "approve" ? t("requests.approve") : t("requests.reject")}
          onClose={() => setDeciding(undefined)}
          cancelLabel={t("common.cancel")}
          submitLabel={deciding.decision === "approve" ? t("requests.approve") : t("requests.reject")}
          busy={decide.busy}
          {...(decide.error ? { error: errorText(decide.error) } : {})}
          onSubmit={() =>
            void decide
              .perform({ id: deciding.request.id, decision: deciding.decision, note })
              .then((ok) => ok && setDeciding(undefined))
          }
        >
          <p className="text-sm">
            {typeLabel(t, deciding.request.targetType)} · {levelLabel(t, deciding.request.requestedPermission)}
          </p>
          <p className="font-mono text-sm">{deciding.request.targetIds.join(", ")}</p>
          {deciding.request.reason ? <p className="text-sm text-default-600">{deciding.request.reason}</p> : null}
          {deciding.decision === "approve" && deciding.request.targetType === "shop" ? (
            <p className="text-sm text-primary">{t("requests.shopNote")}</p>
          ) : null}
          <Textarea
            label={t("requests.note")}
            placeholder={t("requests.notePlaceholder")}
            value={note}
            onValueChange={setNote}
          />
        </FormDialog>
      ) : null}
    </ListCard>
  );
}
