import {
  Button,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Spinner,
  Textarea,
} from "@heroui/react";
import { Eye, EyeOff, KeySquare, Plus, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { CLOUD_PROVIDERS, type CloudCredentialReply, type VerifyReply } from "@contract/admin/cloud.ts";
import { AlertPair, localTime } from "../../../kit";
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
  Toolbar,
} from "../furniture";
import {
  credentialForm,
  credentialRequest,
  credentialStatus,
  extraFields,
  isJson,
  keyKind,
  type CredentialForm,
} from "../settings/settings-logic";
import { useCloudCredentialActions, useCloudCredentialList, type CredentialSave } from "./useCloudCredentials";

type Dialog = { kind: "create" } | { kind: "edit" | "delete" | "verify"; credential: CloudCredentialReply };

const STATUS_COLOR = { active: "success", invalid: "danger", pending: "default" } as const;

export default function CloudCredentialsPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("cloudCredentials.noEnterprise")} />;
  return <CloudCredentials eid={enterpriseId} />;
}

function CloudCredentials({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useCloudCredentialList(eid);
  const actions = useCloudCredentialActions(eid);
  const [search, setSearch] = useState("");
  const [provider, setProvider] = useState("");
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const list = useMemo(() => query.data ?? [], [query.data]);
  const providerLabel = (p: string | undefined) =>
    p && (CLOUD_PROVIDERS as readonly string[]).includes(p) ? t(`cloudCredentials.provider.${p}`) : (p ?? "—");
  const rows = useMemo(() => {
    const q = search.trim().toLowerCase();
    return list.filter(
      (c) =>
        (!provider || c.provider === provider) &&
        (!q || [c.name, c.provider, c.accessKeyId].some((v) => (v ?? "").toLowerCase().includes(q))),
    );
  }, [list, search, provider]);
  const open = (next: Dialog) => {
    for (const a of Object.values(actions)) a.reset();
    setDialog(next);
  };
  const close = () => setDialog(null);
  const verified = list.filter((c) => credentialStatus(c.status) === "active").length;
  const attention = list.length - verified;
  const name = (c: CloudCredentialReply) => c.name || c.id;

  const header = (
    <PageHeader
      icon={<KeySquare size={20} />}
      eyebrow={t("cloudCredentials.eyebrow")}
      title={t("cloudCredentials.title")}
      description={t("cloudCredentials.description")}
      actions={
        <>
          <RefreshButton query={query} />
          <Button size="sm" color="primary" startContent={<Plus size={14} />} onPress={() => open({ kind: "create" })}>
            {t("cloudCredentials.create")}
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
      <StatRow
        loading={query.isPending}
        icon={<KeySquare size={18} />}
        stats={[
          { label: t("cloudCredentials.stats.total"), value: list.length, tone: "info" },
          { label: t("cloudCredentials.stats.verified"), value: verified, tone: "positive" },
          {
            label: t("cloudCredentials.stats.attention"),
            value: attention,
            tone: "caution",
            badge: attention > 0 ? t("cloudCredentials.stats.attentionBadge") : undefined,
          },
        ]}
      />
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        <Toolbar
          filters={
            <>
              <SearchField label={t("cloudCredentials.search")} value={search} onChange={setSearch} />
              <SelectField
                label={t("cloudCredentials.providerFilter")}
                hideLabel
                value={provider}
                onChange={setProvider}
                options={[
                  { value: "", label: t("cloudCredentials.allProviders") },
                  ...CLOUD_PROVIDERS.map((p) => ({ value: p, label: providerLabel(p) })),
                ]}
              />
              <span className="text-sm text-default-600">
                {t("cloudCredentials.count", { shown: rows.length, total: list.length })}
              </span>
            </>
          }
        />
        <AdminTable
          ariaLabel={t("cloudCredentials.title")}
          rows={rows}
          rowKey={(c) => c.id}
          loading={query.isPending}
          columns={[
            { key: "name", header: t("cloudCredentials.col.name"), cell: name },
            {
              key: "provider",
              header: t("cloudCredentials.col.provider"),
              width: "7.5rem",
              cell: (c) => (
                <Chip size="sm" variant="flat">
                  {providerLabel(c.provider)}
                </Chip>
              ),
            },
            {
              key: "keyId",
              header: t("cloudCredentials.col.keyId"),
              cell: (c) => <span className="font-mono text-xs">{c.accessKeyId || "—"}</span>,
            },
            { key: "region", header: t("cloudCredentials.col.region"), width: "7.5rem", cell: (c) => c.region || "—" },
            {
              key: "status",
              header: t("cloudCredentials.col.status"),
              width: "6.5rem",
              cell: (c) => {
                const s = credentialStatus(c.status);
                return (
                  <Chip size="sm" variant="flat" color={STATUS_COLOR[s]}>
                    {t(`cloudCredentials.status.${s}`)}
                  </Chip>
                );
              },
            },
            {
              key: "verifiedAt",
              header: t("cloudCredentials.col.verifiedAt"),
              width: "9.5rem",
              cell: (c) => (c.lastVerifiedAt ? localTime(c.lastVerifiedAt) : "—"),
            },
            {
              key: "actions",
              header: t("cloudCredentials.col.actions"),
              width: "10.5rem",
              cell: (c) => (
                <div className="flex gap-1 [&>button]:min-w-0 [&>button]:px-2">
                  <Button size="sm" variant="light" onPress={() => open({ kind: "verify", credential: c })}>
                    {t("cloudCredentials.verify")}
                  </Button>
                  <Button size="sm" variant="light" onPress={() => open({ kind: "edit", credential: c })}>
                    {t("cloudCredentials.edit")}
                  </Button>
                  <Button
                    size="sm"
                    variant="light"
                    color="danger"
                    onPress={() => open({ kind: "delete", credential: c })}
                  >
                    {t("cloudCredentials.delete")}
                  </Button>
                </div>
              ),
            },
          ]}
          empty={
            list.length === 0 ? (
              <EmptyState
                icon={<KeySquare size={20} />}
                title={t("cloudCredentials.empty.title")}
                description={t("cloudCredentials.empty.description")}
                action={
                  <Button size="sm" color="primary" onPress={() => open({ kind: "create" })}>
                    {t("cloudCredentials.create")}
                  </Button>
                }
              />
            ) : (
              <EmptyState icon={<Search size={20} />} title={t("cloudCredentials.empty.noMatch")} />
            )
          }
        />
      </div>

      {dialog?.kind === "create" || dialog?.kind === "edit" ? (
        <CredentialDrawer
          existing={dialog.kind === "edit" ? dialog.credential : undefined}
          providerLabel={providerLabel}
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
          title={t("cloudCredentials.confirmDelete", { name: name(dialog.credential) })}
          description={t("cloudCredentials.confirmDeleteNote")}
          confirmLabel={t("cloudCredentials.delete")}
          cancelLabel={t("common.cancel")}
          busy={actions.remove.busy}
          error={actions.remove.alerts.props.error || undefined}
          onCancel={close}
          // A failed removal keeps the dialog open with the platform's message.
          onConfirm={() => void actions.remove.perform(dialog.credential.id).then((ok) => ok && close())}
        />
      ) : null}
      {dialog?.kind === "verify" ? (
        <VerifyDialog
          credential={dialog.credential}
          providerLabel={providerLabel(dialog.credential.provider)}
          actions={actions}
          onClose={close}
        />
      ) : null}
    </div>
  );
}

function SecretInput(p: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  placeholder?: string | undefined;
  description?: string | undefined;
}) {
  const { t } = useAdminPage();
  const [shown, setShown] = useState(false);
  return (
    <Input
      label={p.label}
      type={shown ? "text" : "password"}
      autoComplete="off"
      value={p.value}
      onValueChange={p.onChange}
      {...(p.placeholder ? { placeholder: p.placeholder } : {})}
      {...(p.description ? { description: p.description } : {})}
      endContent={
        <button
          type="button"
          aria-label={t("cloudCredentials.drawer.toggleVisibility")}
          onClick={() => setShown((s) => !s)}
        >
          {shown ? <EyeOff size={16} /> : <Eye size={16} />}
        </button>
      }
    />
  );
}

function CredentialDrawer(p: {
  existing: CloudCredentialReply | undefined;
  providerLabel: (p: string) => string;
  busy: boolean;
  error: string | undefined;
  onClose: () => void;
  onSave: (v: CredentialSave) => void;
}) {
  const { t } = useAdminPage();
  // Typed keys live only in this form's state and go when the drawer closes.
  const [form, setForm] = useState<CredentialForm>(() => credentialForm(p.existing));
  const [problem, setProblem] = useState<string | null>(null);
  const editing = p.existing !== undefined;
  const kind = keyKind(form.provider);
  const extras = extraFields(form.provider);
  const keep = editing ? t("cloudCredentials.drawer.keepBlank") : undefined;
  const setExtra = (key: string, value: string) => setForm((f) => ({ ...f, extras: { ...f.extras, [key]: value } }));
  const extraLabel = (key: string, required: boolean) =>
    `${t(`cloudCredentials.drawer.extra.${key}`)}${required ? "" : t("cloudCredentials.drawer.optional")}`;
  const json = form.extras.serviceAccountJson ?? "";
  const save = () => {
    const r = credentialRequest(form, editing);
    if ("error" in r) return setProblem(r.error);
    setProblem(null);
    p.onSave("update" in r ? { id: p.existing!.id, update: r.update } : { create: r.create });
  };
  return (
    <AdminDrawer
      isOpen
      size="lg"
      onClose={p.onClose}
      icon={<KeySquare size={18} />}
      title={editing ? t("cloudCredentials.drawer.editTitle") : t("cloudCredentials.drawer.createTitle")}
      {...(editing ? { subtitle: p.existing?.name ?? "" } : {})}
      footer={
        <>
          <Button variant="light" onPress={p.onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="primary" isLoading={p.busy} onPress={save}>
            {t("common.save")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <Input
          label={t("cloudCredentials.drawer.name")}
          isRequired
          placeholder={t("cloudCredentials.drawer.namePlaceholder")}
          value={form.name}
          onValueChange={(v) => setForm((f) => ({ ...f, name: v }))}
        />
        <div className="flex flex-col gap-1">
          <SelectField
            label={t("cloudCredentials.drawer.provider")}
            value={form.provider}
            isDisabled={editing}
            // Another provider takes other keys: what was typed for the old one goes.
            onChange={(v) => setForm((f) => ({ ...f, provider: v, accessKeyId: "", accessKeySecret: "", extras: {} }))}
            options={CLOUD_PROVIDERS.map((v) => ({ value: v, label: p.providerLabel(v) }))}
          />
          {editing ? <p className="text-xs text-default-500">{t("cloudCredentials.drawer.providerLocked")}</p> : null}
        </div>

        <h3 className="text-sm font-semibold">{t("cloudCredentials.drawer.basic")}</h3>
        {kind === "pair" ? (
          <>
            <SecretInput
              label={form.provider === "azure" ? t("cloudCredentials.drawer.azureKeyId") : "AccessKeyId"}
              value={form.accessKeyId}
              onChange={(v) => setForm((f) => ({ ...f, accessKeyId: v }))}
              placeholder={keep}
              description={
                editing && p.existing?.accessKeyId
                  ? `${t("cloudCredentials.drawer.current")}: ${p.existing.accessKeyId}`
                  : undefined
              }
            />
            <SecretInput
              label={form.provider === "azure" ? t("cloudCredentials.drawer.azureSecret") : "AccessKeySecret"}
              value={form.accessKeySecret}
              onChange={(v) => setForm((f) => ({ ...f, accessKeySecret: v }))}
              placeholder={keep}
            />
          </>
        ) : kind === "apiKey" ? (
          <SecretInput
            label={t("cloudCredentials.drawer.apiKey")}
            value={form.accessKeySecret}
            onChange={(v) => setForm((f) => ({ ...f, accessKeySecret: v }))}
            placeholder={keep}
            description={t("cloudCredentials.drawer.apiKeyHint")}
          />
        ) : (
          <div className="flex flex-col gap-1">
            <Textarea
              label={t("cloudCredentials.drawer.serviceAccount")}
              minRows={4}
              value={json}
              onValueChange={(v) => setExtra("serviceAccountJson", v)}
              {...(keep ? { placeholder: keep } : {})}
              {...(json ? {} : { description: t("cloudCredentials.drawer.serviceAccountHint") })}
            />
            {json ? (
              <Chip size="sm" variant="flat" color={isJson(json) ? "success" : "danger"}>
                {isJson(json) ? t("cloudCredentials.drawer.jsonValid") : t("cloudCredentials.drawer.jsonInvalid")}
              </Chip>
            ) : null}
          </div>
        )}

        {extras.some((f) => f.key !== "serviceAccountJson") ? (
          <>
            <h3 className="text-sm font-semibold">{t("cloudCredentials.drawer.platform")}</h3>
            {editing ? <p className="text-xs text-default-500">{t("cloudCredentials.drawer.extrasNote")}</p> : null}
            {extras
              .filter((f) => f.key !== "serviceAccountJson")
              .map((f) =>
                f.key === "sshPublicKey" ? (
                  <Textarea
                    key={f.key}
                    label={extraLabel(f.key, f.required)}
                    minRows={2}
                    value={form.extras[f.key] ?? ""}
                    onValueChange={(v) => setExtra(f.key, v)}
                    {...(keep ? { placeholder: keep } : {})}
                  />
                ) : (
                  <Input
                    key={f.key}
                    label={extraLabel(f.key, f.required)}
                    value={form.extras[f.key] ?? ""}
                    onValueChange={(v) => setExtra(f.key, v)}
                    {...(keep ? { placeholder: keep } : {})}
                  />
                ),
              )}
          </>
        ) : null}
        {editing ? <p className="text-xs text-default-500">{t("cloudCredentials.drawer.editHint")}</p> : null}
        {problem || p.error ? (
          <p role="alert" className="text-sm text-danger">
            {problem || p.error}
          </p>
        ) : null}
      </div>
    </AdminDrawer>
  );
}

function VerifyDialog(p: {
  credential: CloudCredentialReply;
  providerLabel: string;
  actions: ReturnType<typeof useCloudCredentialActions>;
  onClose: () => void;
}) {
  const { t } = useAdminPage();
  const [result, setResult] = useState<VerifyReply | null>(null);
  const { verify } = p.actions;
  const run = async () => {
    setResult(null);
    setResult((await verify.perform(p.credential.id)) ?? null);
  };
  return (
    <Modal isOpen onOpenChange={(o) => (o ? undefined : p.onClose())}>
      <ModalContent>
        <ModalHeader>{t("cloudCredentials.verifyDialog.title")}</ModalHeader>
        <ModalBody>
          <p className="text-sm">
            {t("cloudCredentials.verifyDialog.description", {
              provider: p.providerLabel,
              name: p.credential.name || p.credential.id,
            })}
          </p>
          {/* A verification the platform could not run says so, in red. */}
          {verify.alerts.props.error ? (
            <p role="alert" className="text-sm text-danger">
              {verify.alerts.props.error}
            </p>
          ) : null}
          {result ? (
            <p data-testid="verify-result" className={`text-sm ${result.valid ? "text-success" : "text-danger"}`}>
              {result.message ||
                (result.valid ? t("cloudCredentials.status.active") : t("cloudCredentials.status.invalid"))}
            </p>
          ) : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={p.onClose}>
            {t("common.close")}
          </Button>
          {/* Stays enabled while busy (a disabled button drops the focus, and Escape with it). */}
          <Button
            color="primary"
            aria-busy={verify.busy}
            startContent={verify.busy ? <Spinner size="sm" color="current" /> : undefined}
            onPress={() => void (verify.busy || run())}
          >
            {result || verify.alerts.props.error
              ? t("cloudCredentials.verifyDialog.again")
              : t("cloudCredentials.verifyDialog.start")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
