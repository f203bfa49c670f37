import { Button, Chip, Input, Spinner, Textarea } from "@heroui/react";
import { AlertTriangle, Cloud, ListChecks, Plus, Search } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { CLOUD_PROVIDERS, type CheckAllReply, type CloudAccountReply } from "@contract/admin/cloud.ts";
import { AlertPair, errorText, localTime } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  AdminDrawer,
  AdminTable,
  ConfirmDialog,
  EmptyState,
  LoadFailed,
  PageHeader,
  RefreshButton,
  SearchField,
  SelectField,
  StatRow,
  type Tone,
  TONES,
  Toolbar,
} from "../furniture";
import {
  accountForm,
  accountRequest,
  accountStatus,
  diagnosisLevel,
  formatDays,
  formatMoney,
  lowOnDays,
  type AccountForm,
  type AccountStatus,
} from "../settings/settings-logic";
import {
  useCloudAccountActions,
  useCloudAccountList,
  useCredentialChoices,
  useDiagnosis,
  type AccountSave,
} from "./useCloudAccounts";

type Dialog = { kind: "create" } | { kind: "edit" | "delete" | "diagnose"; account: CloudAccountReply };

const STATUSES: AccountStatus[] = ["active", "invalid", "error", "unchecked"];
const STATUS_COLOR = { active: "success", invalid: "danger", error: "danger", unchecked: "default" } as const;
const DIAGNOSIS_TONE: Record<string, Tone> = { ok: "positive", warning: "caution", error: "critical" };

export default function CloudAccountsPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("cloudAccounts.noEnterprise")} />;
  return <CloudAccounts eid={enterpriseId} />;
}

function useLabels() {
  const { t } = useAdminPage();
  const providerLabel = (p: string | undefined) =>
    p && (CLOUD_PROVIDERS as readonly string[]).includes(p) ? t(`cloudCredentials.provider.${p}`) : (p ?? "—");
  // The user's own number format.
  const money = (amount: number | undefined, a: CloudAccountReply) => formatMoney(amount, a.balanceCurrency);
  return { providerLabel, money };
}

function CloudAccounts({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const { providerLabel, money } = useLabels();
  const query = useCloudAccountList(eid);
  const actions = useCloudAccountActions(eid);
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState("");
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [checking, setChecking] = useState<string | null>(null);
  const [failedCheck, setFailedCheck] = useState<string | null>(null);
  const [summary, setSummary] = useState<CheckAllReply | null>(null);
  const list = useMemo(() => query.data ?? [], [query.data]);
  const q = search.trim().toLowerCase();
  const rows = list.filter(
    (a) =>
      (!status || accountStatus(a.status) === status) &&
      (!q ||
        [a.name, a.provider, a.provider ? providerLabel(a.provider) : "", a.credentialName].some((v) =>
          (v ?? "").toLowerCase().includes(q),
        )),
  );
  const open = (next: Dialog) => {
    actions.save.reset();
    actions.remove.reset();
    setDialog(next);
  };
  const close = () => setDialog(null);
  const healthy = list.filter((a) => accountStatus(a.status) === "active").length;
  const attention = list.length - healthy;
  const name = (a: CloudAccountReply) => a.name || a.id;

  const checkOne = async (a: CloudAccountReply) => {
    setChecking(a.id);
    const ok = await actions.check.perform(a.id);
    setChecking(null);
    setFailedCheck(ok ? null : name(a));
  };
  const checkAll = async () => {
    setSummary(null);
    setSummary((await actions.checkAll.perform()) ?? null);
  };

  const header = (
    <PageHeader
      icon={<Cloud size={20} />}
      eyebrow={t("cloudAccounts.eyebrow")}
      title={t("cloudAccounts.title")}
      description={t("cloudAccounts.description")}
      actions={
        <>
          <RefreshButton query={query} />
          <Button
            size="sm"
            variant="flat"
            startContent={actions.checkAll.busy ? undefined : <ListChecks size={14} />}
            isLoading={actions.checkAll.busy}
            isDisabled={list.length === 0}
            onPress={() => void checkAll()}
          >
            {t("cloudAccounts.checkAll")}
          </Button>
          <Button size="sm" color="primary" startContent={<Plus size={14} />} onPress={() => open({ kind: "create" })}>
            {t("cloudAccounts.create")}
          </Button>
        </>
      }
    />
  );
  if (query.isError) {
    return (
      <div className="flex flex-col gap-5">
        {header}
        <LoadFailed
          error={query.error}
          onRetry={() => void query.refetch()}
          title={t("common.loadFailed")}
          retryLabel={t("common.retry")}
        />
      </div>
    );
  }

  const notice = actions.save.alerts.props.success ? actions.save.alerts.props : actions.remove.alerts.props;
  return (
    <div className="flex flex-col gap-5">
      {header}
      {dialog === null && notice.success ? <AlertPair {...notice} /> : null}
      {summary ? (
        <div
          role="status"
          className="flex items-center justify-between gap-3 rounded-xl bg-success-50 px-4 py-2 text-sm text-success-700"
        >
          <span>{t("cloudAccounts.checkAllResult", { ...summary })}</span>
          <Button size="sm" variant="light" onPress={() => setSummary(null)}>
            {t("cloudAccounts.dismiss")}
          </Button>
        </div>
      ) : null}
      {actions.checkAll.alerts.props.error ? (
        <AlertPair error={actions.checkAll.alerts.props.error} onClose={actions.checkAll.alerts.clear} />
      ) : null}
      {/* A single check the platform refused says so (the list alone would not tell). */}
      {failedCheck && actions.check.alerts.props.error ? (
        <AlertPair
          error={t("cloudAccounts.checkFailed", { name: failedCheck, error: actions.check.alerts.props.error })}
          onClose={() => (actions.check.alerts.clear(), setFailedCheck(null))}
        />
      ) : null}
      <StatRow
        loading={query.isPending}
        icon={<Cloud size={18} />}
        stats={[
          { label: t("cloudAccounts.stats.total"), value: list.length, tone: "info" },
          { label: t("cloudAccounts.stats.healthy"), value: healthy, tone: "positive" },
          {
            label: t("cloudAccounts.stats.attention"),
            value: attention,
            tone: "caution",
            badge: attention > 0 ? t("cloudAccounts.stats.attentionBadge") : undefined,
          },
        ]}
      />
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        <Toolbar
          filters={
            <>
              <SearchField label={t("cloudAccounts.search")} value={search} onChange={setSearch} />
              <SelectField
                label={t("cloudAccounts.statusFilter")}
                hideLabel
                value={status}
                onChange={setStatus}
                options={[
                  { value: "", label: t("cloudAccounts.allStatuses") },
                  ...STATUSES.map((s) => ({ value: s, label: t(`cloudAccounts.status.${s}`) })),
                ]}
              />
              <span className="text-sm text-default-600">
                {t("cloudAccounts.count", { shown: rows.length, total: list.length })}
              </span>
            </>
          }
        />
        <AdminTable
          ariaLabel={t("cloudAccounts.title")}
          rows={rows}
          rowKey={(a) => a.id}
          loading={query.isPending}
          columns={[
            {
              key: "name",
              header: t("cloudAccounts.col.name"),
              cell: (a) => (
                <div className="flex flex-col items-start gap-1">
                  <span>{name(a)}</span>
                  <Chip size="sm" variant="flat">
                    {providerLabel(a.provider)}
                  </Chip>
                </div>
              ),
            },
            {
              key: "credential",
              header: t("cloudAccounts.col.credential"),
              cell: (a) =>
                a.credentialName ? (
                  a.credentialName
                ) : (
                  <span className="flex items-center gap-1 text-warning-700">
                    <AlertTriangle size={14} aria-hidden />
                    {t("cloudAccounts.noCredential")}
                  </span>
                ),
            },
            { key: "balance", header: t("cloudAccounts.col.balance"), cell: (a) => money(a.balance, a) },
            {
              key: "spend",
              header: t("cloudAccounts.col.spend"),
              cell: (a) => (
                <div className="flex flex-col text-sm">
                  <span>{`${t("cloudAccounts.month")} ${money(a.monthlySpend, a)}`}</span>
                  <span className="text-xs text-default-500">
                    {`${t("cloudAccounts.budget")} ${a.budgetAmount === undefined ? "—" : money(a.budgetAmount, a)}`}
                  </span>
                </div>
              ),
            },
            {
              key: "status",
              header: t("cloudAccounts.col.status"),
              cell: (a) => {
                const s = accountStatus(a.status);
                return (
                  <div className="flex flex-col items-start gap-1">
                    <Chip size="sm" variant="flat" color={STATUS_COLOR[s]}>
                      {t(`cloudAccounts.status.${s}`)}
                    </Chip>
                    {lowOnDays(a.estimatedDaysLeft) ? (
                      <span className="text-xs text-warning-700">
                        {t("cloudAccounts.daysLeft", { days: formatDays(a.estimatedDaysLeft) })}
                      </span>
                    ) : null}
                  </div>
                );
              },
            },
            {
              key: "lastCheck",
              header: t("cloudAccounts.col.lastCheck"),
              width: "9.5rem",
              cell: (a) => (a.lastCheckAt ? localTime(a.lastCheckAt) : "—"),
            },
            {
              key: "actions",
              header: t("cloudAccounts.col.actions"),
              width: "14rem",
              cell: (a) => (
                <div className="flex gap-1 [&>button]:min-w-0 [&>button]:px-2">
                  <Button size="sm" variant="light" onPress={() => open({ kind: "diagnose", account: a })}>
                    {t("cloudAccounts.diagnose")}
                  </Button>
                  <Button
                    size="sm"
                    variant="light"
                    isLoading={checking === a.id}
                    isDisabled={checking !== null && checking !== a.id}
                    onPress={() => void checkOne(a)}
                  >
                    {t("cloudAccounts.check")}
                  </Button>
                  <Button size="sm" variant="light" onPress={() => open({ kind: "edit", account: a })}>
                    {t("cloudAccounts.edit")}
                  </Button>
                  <Button size="sm" variant="light" color="danger" onPress={() => open({ kind: "delete", account: a })}>
                    {t("cloudAccounts.delete")}
                  </Button>
                </div>
              ),
            },
          ]}
          empty={
            list.length === 0 ? (
              <EmptyState
                icon={<Cloud size={20} />}
                title={t("cloudAccounts.empty.title")}
                description={t("cloudAccounts.empty.description")}
                action={
                  <Button size="sm" color="primary" onPress={() => open({ kind: "create" })}>
                    {t("cloudAccounts.create")}
                  </Button>
                }
              />
            ) : (
              <EmptyState icon={<Search size={20} />} title={t("cloudAccounts.empty.noMatch")} />
            )
          }
        />
      </div>

      {dialog?.kind === "create" || dialog?.kind === "edit" ? (
        <AccountDrawer
          eid={eid}
          existing={dialog.kind === "edit" ? dialog.account : undefined}
          busy={actions.save.busy}
          error={actions.save.alerts.props.error || undefined}
          onClose={close}
          onSave={async (v) => {
            if ((await actions.save.perform(v)) !== undefined) close();
          }}
        />
      ) : null}
      {dialog?.kind === "delete" ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("cloudAccounts.confirmDelete", { name: name(dialog.account) })}
          description={t("cloudAccounts.confirmDeleteNote")}
          confirmLabel={t("cloudAccounts.delete")}
          cancelLabel={t("common.cancel")}
          busy={actions.remove.busy}
          error={actions.remove.alerts.props.error || undefined}
          onCancel={close}
          // A failed removal keeps the dialog open with the platform's message.
          onConfirm={() => void actions.remove.perform(dialog.account.id).then((ok) => ok && close())}
        />
      ) : null}
      {dialog?.kind === "diagnose" ? (
        <DiagnosisDrawer
          eid={eid}
          // The listed account as it is now (a check may have refreshed it).
          account={list.find((a) => a.id === dialog.account.id) ?? dialog.account}
          onClose={close}
        />
      ) : null}
    </div>
  );
}

function AccountDrawer(p: {
  eid: string;
  existing: CloudAccountReply | undefined;
  busy: boolean;
  error: string | undefined;
  onClose: () => void;
  onSave: (v: AccountSave) => void;
}) {
  const { t } = useAdminPage();
  const { providerLabel } = useLabels();
  const editing = p.existing !== undefined;
  const credentials = useCredentialChoices(p.eid, !editing);
  const [form, setForm] = useState<AccountForm>(() => accountForm(p.existing));
  const [problem, setProblem] = useState<string | null>(null);
  const set = <K extends keyof AccountForm>(key: K, value: AccountForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const none = !editing && credentials.isSuccess && credentials.data.length === 0;
  const save = () => {
    const r = accountRequest(form, editing);
    if ("error" in r) return setProblem(r.error);
    setProblem(null);
    p.onSave("update" in r ? { id: p.existing!.id, update: r.update } : { create: r.create });
  };
  return (
    <AdminDrawer
      isOpen
      size="lg"
      onClose={p.onClose}
      icon={<Cloud size={18} />}
      title={editing ? t("cloudAccounts.drawer.editTitle") : t("cloudAccounts.drawer.createTitle")}
      {...(editing ? { subtitle: p.existing?.name ?? "" } : {})}
      footer={
        <>
          <Button variant="light" onPress={p.onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="primary" isLoading={p.busy} isDisabled={none} onPress={save}>
            {t("common.save")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <Input
          label={t("cloudAccounts.drawer.name")}
          isRequired
          placeholder={t("cloudAccounts.drawer.namePlaceholder")}
          value={form.name}
          onValueChange={(v) => set("name", v)}
        />
        {editing ? (
          <div className="flex flex-col gap-1">
            <span className="text-sm font-medium text-default-700">{t("cloudAccounts.drawer.credential")}</span>
            <span className="text-sm">{p.existing?.credentialName || t("cloudAccounts.noCredential")}</span>
            <span className="text-xs text-default-500">{t("cloudAccounts.drawer.credentialLocked")}</span>
          </div>
        ) : credentials.isPending ? (
          <Spinner size="sm" aria-label={t("cloudAccounts.drawer.credential")} />
        ) : credentials.isError ? (
          <p role="alert" className="flex items-center gap-2 text-sm text-danger">
            {errorText(credentials.error)}
            <Button size="sm" variant="flat" onPress={() => void credentials.refetch()}>
              {t("common.retry")}
            </Button>
          </p>
        ) : none ? (
          <p className="text-sm text-warning-700">{t("cloudAccounts.drawer.noCredentials")}</p>
        ) : (
          <div className="flex flex-col gap-1">
            <SelectField
              label={t("cloudAccounts.drawer.credential")}
              value={form.credentialId}
              onChange={(v) => set("credentialId", v)}
              placeholder={t("cloudAccounts.drawer.credentialPlaceholder")}
              options={credentials.data.map((c) => ({
                value: c.id,
                label: `${c.name || c.id} · ${providerLabel(c.provider)}`,
              }))}
            />
            <span className="text-xs text-default-500">{t("cloudAccounts.drawer.credentialNote")}</span>
          </div>
        )}
        <Input
          label={t("cloudAccounts.drawer.budget")}
          type="number"
          min={0}
          placeholder={t("cloudAccounts.drawer.budgetPlaceholder")}
          description={t("cloudAccounts.drawer.budgetNote")}
          value={form.budget}
          onValueChange={(v) => set("budget", v)}
        />
        <Textarea
          label={t("cloudAccounts.drawer.regions")}
          minRows={2}
          placeholder={t("cloudAccounts.drawer.regionsPlaceholder")}
          description={t("cloudAccounts.drawer.regionsNote")}
          value={form.regions}
          onValueChange={(v) => set("regions", v)}
        />
        {problem || p.error ? (
          <p role="alert" className="text-sm text-danger">
            {problem || p.error}
          </p>
        ) : null}
      </div>
    </AdminDrawer>
  );
}

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex justify-between gap-3 text-sm">
      <dt className="text-default-600">{label}</dt>
      <dd className="text-right">{children}</dd>
    </div>
  );
}

function DiagnosisDrawer({ eid, account, onClose }: { eid: string; account: CloudAccountReply; onClose: () => void }) {
  const { t } = useAdminPage();
  const { providerLabel, money } = useLabels();
  const query = useDiagnosis(eid, account.id);
  const level = query.data ? diagnosisLevel(query.data.status) : null;
  const tone = level ? TONES[DIAGNOSIS_TONE[level] ?? "critical"] : null;
  return (
    <AdminDrawer
      isOpen
      size="md"
      onClose={onClose}
      icon={<Cloud size={18} />}
      title={t("cloudAccounts.diagnosis.title")}
      subtitle={account.name || account.id}
      footer={
        <>
          <Button variant="light" onPress={onClose}>
            {t("common.close")}
          </Button>
          <Button color="primary" isLoading={query.isFetching} onPress={() => void query.refetch()}>
            {t("cloudAccounts.diagnosis.rerun")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        {query.isPending ? (
          <Spinner size="sm" aria-label={t("cloudAccounts.diagnosis.title")} />
        ) : query.isError ? (
          <LoadFailed
            error={query.error}
            onRetry={() => void query.refetch()}
            title={t("common.loadFailed")}
            retryLabel={t("common.retry")}
          />
        ) : (
          <div className={`rounded-lg p-3 ${tone?.panel ?? ""}`} data-testid="diagnosis-status">
            <p className={`text-sm font-semibold ${tone?.text ?? ""}`}>{t(`cloudAccounts.diagnosis.${level}`)}</p>
            {query.data.message ? <p className="text-sm">{query.data.message}</p> : null}
          </div>
        )}
        <section className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">{t("cloudAccounts.diagnosis.billing")}</h3>
          <dl className="flex flex-col gap-1">
            <Fact label={t("cloudAccounts.diagnosis.balance")}>{money(account.balance, account)}</Fact>
            <Fact label={t("cloudAccounts.diagnosis.monthlySpend")}>{money(account.monthlySpend, account)}</Fact>
            <Fact label={t("cloudAccounts.diagnosis.dailyAvg")}>{money(account.dailyAvgSpend, account)}</Fact>
            <Fact label={t("cloudAccounts.diagnosis.budget")}>
              {account.budgetAmount === undefined ? "—" : money(account.budgetAmount, account)}
            </Fact>
            <Fact label={t("cloudAccounts.diagnosis.days")}>
              {account.estimatedDaysLeft === undefined ? (
                "—"
              ) : (
                <span className={lowOnDays(account.estimatedDaysLeft) ? "font-semibold text-warning-700" : ""}>
                  {t("cloudAccounts.diagnosis.daysValue", { days: formatDays(account.estimatedDaysLeft) })}
                </span>
              )}
            </Fact>
          </dl>
        </section>
        <section className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">{t("cloudAccounts.diagnosis.links")}</h3>
          <dl className="flex flex-col gap-1">
            <Fact label={t("cloudAccounts.diagnosis.credential")}>
              {account.credentialName || t("cloudAccounts.noCredential")}
            </Fact>
            <Fact label={t("cloudAccounts.diagnosis.provider")}>{providerLabel(account.provider)}</Fact>
            <Fact label={t("cloudAccounts.diagnosis.lastCheck")}>
              {account.lastCheckAt ? localTime(account.lastCheckAt) : "—"}
            </Fact>
            {account.lastCheckError ? (
              <Fact label={t("cloudAccounts.diagnosis.lastError")}>
                <span className="text-danger">{account.lastCheckError}</span>
              </Fact>
            ) : null}
          </dl>
        </section>
      </div>
    </AdminDrawer>
  );
}
