import {
  Button,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Switch,
  Textarea,
} from "@heroui/react";
import { Eye, EyeOff, Fingerprint, Plus, Search, ServerOff } from "lucide-react";
import { useMemo, useState } from "react";
import type { SsoConfigReply, SsoTestReply } from "@contract/admin/sso.ts";
import { isEndpointUnavailable } from "../../../api/admin";
import { AlertPair, errorText, localTime } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import {
  AdminDrawer,
  AdminTable,
  ConfirmDialog,
  EmptyState,
  PageHeader,
  RefreshButton,
  SearchField,
  SelectField,
  StatRow,
  Toolbar,
} from "../furniture";
import {
  ssoForm,
  ssoHasStoredSecret,
  ssoProtocol,
  ssoRequest,
  type SsoForm,
  type SsoProtocol,
} from "../settings/settings-logic";
import { useSsoActions, useSsoList } from "./useSso";

type Dialog = { kind: "create" } | { kind: "edit" | "delete" | "test" | "metadata"; config: SsoConfigReply };

const PROTOCOL_LABEL: Record<SsoProtocol, string> = { oidc: "OIDC", saml: "SAML 2.0" };

export default function SsoPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId) return <NoEnterprise title={t("common.noEnterprise")} description={t("sso.noEnterprise")} />;
  return <Sso eid={enterpriseId} />;
}

function Sso({ eid }: { eid: string }) {
  const { t } = useAdminPage();
  const query = useSsoList(eid);
  const actions = useSsoActions(eid);
  const [search, setSearch] = useState("");
  const [protocol, setProtocol] = useState("");
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const list = useMemo(() => query.data ?? [], [query.data]);
  const rows = useMemo(() => {
    const q = search.trim().toLowerCase();
    return list.filter(
      (c) =>
        (!protocol || ssoProtocol(c) === protocol) &&
        (!q || (c.name ?? "").toLowerCase().includes(q) || PROTOCOL_LABEL[ssoProtocol(c)].toLowerCase().includes(q)),
    );
  }, [list, search, protocol]);
  const unavailable = query.isError && isEndpointUnavailable(query.error);
  const open = (next: Dialog) => {
    for (const a of Object.values(actions)) a.reset();
    setDialog(next);
  };
  const close = () => setDialog(null);
  const enabled = list.filter((c) => c.isEnabled).length;
  const enforcing = list.filter((c) => c.isEnabled && c.enforceLogin).length;

  const header = (
    <PageHeader
      icon={<Fingerprint size={20} />}
      eyebrow={t("sso.eyebrow")}
      title={t("sso.title")}
      description={t("sso.description")}
      actions={
        unavailable ? undefined : (
          <>
            <RefreshButton query={query} />
            <Button
              size="sm"
              color="primary"
              startContent={<Plus size={14} />}
              onPress={() => open({ kind: "create" })}
            >
              {t("sso.create")}
            </Button>
          </>
        )
      }
    />
  );
  if (unavailable) {
    return (
      <div className="flex flex-col gap-5">
        {header}
        <EmptyState
          icon={<ServerOff size={20} />}
          title={t("sso.pendingTitle")}
          description={t("sso.pendingDescription")}
        />
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-5">
      {header}
      {dialog === null && (actions.save.alerts.props.success || actions.remove.alerts.props.success) ? (
        <AlertPair {...(actions.save.alerts.props.success ? actions.save.alerts.props : actions.remove.alerts.props)} />
      ) : null}
      <StatRow
        loading={query.isPending}
        icon={<Fingerprint size={18} />}
        stats={[
          { label: t("sso.stats.total"), value: list.length, tone: "brand" },
          { label: t("sso.stats.enabled"), value: enabled, tone: "positive" },
          {
            label: t("sso.stats.enforcing"),
            value: enforcing,
            tone: "critical",
            badge: enforcing > 0 ? t("sso.stats.passwordBlocked") : undefined,
          },
        ]}
      />
      <div className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4">
        <Toolbar
          filters={
            <>
              <SearchField label={t("sso.search")} value={search} onChange={setSearch} />
              <SelectField
                label={t("sso.protocolFilter")}
                hideLabel
                value={protocol}
                onChange={setProtocol}
                options={[
                  { value: "", label: t("sso.allProtocols") },
                  { value: "oidc", label: "OIDC" },
                  { value: "saml", label: "SAML 2.0" },
                ]}
              />
              <span className="text-sm text-default-600">
                {t("sso.count", { shown: rows.length, total: list.length })}
              </span>
            </>
          }
        />
        {query.isError ? (
          <p role="alert" className="text-sm text-danger">
            {errorText(query.error)}
          </p>
        ) : null}
        <AdminTable
          ariaLabel={t("sso.title")}
          rows={rows}
          rowKey={(c) => c.id}
          loading={query.isPending}
          columns={[
            { key: "name", header: t("sso.col.name"), cell: (c) => c.name || t("sso.unnamed") },
            {
              key: "protocol",
              header: t("sso.col.protocol"),
              width: "8rem",
              cell: (c) => (
                <Chip size="sm" variant="flat">
                  {PROTOCOL_LABEL[ssoProtocol(c)]}
                </Chip>
              ),
            },
            {
              key: "status",
              header: t("sso.col.status"),
              width: "7rem",
              cell: (c) =>
                c.isEnabled ? (
                  <Chip size="sm" color="success" variant="flat">
                    {t("sso.enabled")}
                  </Chip>
                ) : (
                  <span className="text-sm text-default-500">{t("sso.disabled")}</span>
                ),
            },
            {
              key: "enforce",
              header: t("sso.col.enforce"),
              width: "7rem",
              cell: (c) =>
                c.enforceLogin ? (
                  <Chip size="sm" color="danger" variant="flat">
                    {t("sso.enforce")}
                  </Chip>
                ) : (
                  <span className="text-sm text-default-500">{t("sso.optional")}</span>
                ),
            },
            {
              key: "updated",
              header: t("sso.col.updated"),
              width: "11rem",
              cell: (c) => (c.updatedAt ? localTime(c.updatedAt) : "—"),
            },
            {
              key: "actions",
              header: t("sso.col.actions"),
              width: "20rem",
              cell: (c) => (
                <div className="flex flex-wrap gap-1">
                  <Button size="sm" variant="light" onPress={() => open({ kind: "test", config: c })}>
                    {t("sso.test")}
                  </Button>
                  {ssoProtocol(c) === "saml" ? (
                    <Button size="sm" variant="light" onPress={() => open({ kind: "metadata", config: c })}>
                      {t("sso.metadata")}
                    </Button>
                  ) : null}
                  <Button size="sm" variant="light" onPress={() => open({ kind: "edit", config: c })}>
                    {t("sso.edit")}
                  </Button>
                  <Button size="sm" variant="light" color="danger" onPress={() => open({ kind: "delete", config: c })}>
                    {t("sso.delete")}
                  </Button>
                </div>
              ),
            },
          ]}
          empty={
            list.length === 0 ? (
              <EmptyState
                icon={<Fingerprint size={20} />}
                title={t("sso.empty.title")}
                description={t("sso.empty.description")}
                action={
                  <Button size="sm" color="primary" onPress={() => open({ kind: "create" })}>
                    {t("sso.create")}
                  </Button>
                }
              />
            ) : (
              <EmptyState icon={<Search size={20} />} title={t("sso.empty.noMatch")} description="" />
            )
          }
        />
      </div>

      {dialog?.kind === "create" || dialog?.kind === "edit" ? (
        <SsoDrawer
          existing={dialog.kind === "edit" ? dialog.config : undefined}
          busy={actions.save.busy}
          error={actions.save.alerts.props.error || undefined}
          onClose={close}
          onSave={async (body) => {
            const id = dialog.kind === "edit" ? dialog.config.id : undefined;
            if ((await actions.save.perform({ ...(id ? { id } : {}), body })) !== undefined) close();
          }}
        />
      ) : null}
      {dialog?.kind === "delete" ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("sso.confirmDelete", { name: dialog.config.name || t("sso.unnamed") })}
          description={dialog.config.isEnabled && dialog.config.enforceLogin ? t("sso.confirmDeleteEnforcing") : ""}
          confirmLabel={t("sso.delete")}
          cancelLabel={t("common.cancel")}
          busy={actions.remove.busy}
          error={actions.remove.alerts.props.error || undefined}
          onCancel={close}
          onConfirm={() => void actions.remove.perform(dialog.config.id).then((ok) => ok && close())}
        />
      ) : null}
      {dialog?.kind === "test" ? <SsoTestDialog config={dialog.config} actions={actions} onClose={close} /> : null}
      {dialog?.kind === "metadata" ? (
        <SsoMetadataDialog config={dialog.config} actions={actions} onClose={close} />
      ) : null}
    </div>
  );
}

type Actions = ReturnType<typeof useSsoActions>;

function SsoDrawer(p: {
  existing: SsoConfigReply | undefined;
  busy: boolean;
  error: string | undefined;
  onClose: () => void;
  onSave: (body: NonNullable<Extract<ReturnType<typeof ssoRequest>, { body: unknown }>["body"]>) => void;
}) {
  const { t } = useAdminPage();
  // The typed secret lives only in this form's state and goes when the drawer closes.
  const [form, setForm] = useState<SsoForm>(() => ssoForm(p.existing));
  const [showSecret, setShowSecret] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const set = <K extends keyof SsoForm>(key: K, value: SsoForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const editing = p.existing !== undefined;
  const stored = ssoHasStoredSecret(p.existing, form.protocol);
  const save = () => {
    const r = ssoRequest(form, editing && stored);
    if ("error" in r) return setProblem(r.error);
    setProblem(null);
    p.onSave(r.body);
  };
  return (
    <AdminDrawer
      isOpen
      size="lg"
      onClose={p.onClose}
      icon={<Fingerprint size={18} />}
      title={editing ? t("sso.drawer.editTitle") : t("sso.drawer.createTitle")}
      subtitle={editing ? p.existing?.name || t("sso.unnamed") : t("sso.drawer.createSubtitle")}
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
          label={t("sso.drawer.name")}
          isRequired
          placeholder={t("sso.drawer.namePlaceholder")}
          value={form.name}
          onValueChange={(v) => set("name", v)}
        />
        <SelectField
          label={t("sso.drawer.protocol")}
          value={form.protocol}
          onChange={(v) => set("protocol", v === "saml" ? "saml" : "oidc")}
          options={[
            { value: "oidc", label: "OIDC" },
            { value: "saml", label: "SAML 2.0" },
          ]}
        />
        {form.protocol === "oidc" ? (
          <>
            <Input
              label="Issuer"
              description={t("sso.drawer.issuerHint")}
              value={form.issuer}
              onValueChange={(v) => set("issuer", v)}
            />
            <Input label="Client ID" value={form.clientId} onValueChange={(v) => set("clientId", v)} />
            <Input
              label="Client Secret"
              type={showSecret ? "text" : "password"}
              autoComplete="off"
              value={form.clientSecret}
              onValueChange={(v) => set("clientSecret", v)}
              {...(stored ? { placeholder: t("sso.drawer.keepSecret"), description: t("sso.drawer.secretSet") } : {})}
              endContent={
                <button
                  type="button"
                  aria-label={t("sso.drawer.toggleVisibility")}
                  onClick={() => setShowSecret((s) => !s)}
                >
                  {showSecret ? <EyeOff size={16} /> : <Eye size={16} />}
                </button>
              }
            />
            <Input
              label={t("sso.drawer.discovery")}
              description={t("sso.drawer.discoveryHint")}
              value={form.discoveryUrl}
              onValueChange={(v) => set("discoveryUrl", v)}
            />
          </>
        ) : (
          <>
            <Input label="IdP Entity ID" value={form.idpEntityId} onValueChange={(v) => set("idpEntityId", v)} />
            <Input label="IdP SSO URL" value={form.idpSsoUrl} onValueChange={(v) => set("idpSsoUrl", v)} />
            <Textarea
              label={t("sso.drawer.cert")}
              minRows={3}
              value={form.idpX509Cert}
              onValueChange={(v) => set("idpX509Cert", v)}
              {...(stored ? { placeholder: t("sso.drawer.keepCert"), description: t("sso.drawer.secretSet") } : {})}
            />
          </>
        )}
        <Switch isSelected={form.isEnabled} onValueChange={(v) => set("isEnabled", v)}>
          <span className="flex flex-col">
            <span>{t("sso.drawer.enabled")}</span>
            <span className="text-xs text-default-500">{t("sso.drawer.enabledHint")}</span>
          </span>
        </Switch>
        <Switch color="danger" isSelected={form.enforceLogin} onValueChange={(v) => set("enforceLogin", v)}>
          <span className="flex flex-col">
            <span>{t("sso.drawer.enforce")}</span>
            <span className="text-xs text-default-500">{t("sso.drawer.enforceHint")}</span>
          </span>
        </Switch>
        {problem || p.error ? (
          <p role="alert" className="text-sm text-danger">
            {problem || p.error}
          </p>
        ) : null}
      </div>
    </AdminDrawer>
  );
}

function SsoTestDialog({
  config,
  actions,
  onClose,
}: {
  config: SsoConfigReply;
  actions: Actions;
  onClose: () => void;
}) {
  const { t } = useAdminPage();
  const [probe, setProbe] = useState(false);
  const [result, setResult] = useState<SsoTestReply | null>(null);
  const protocol = ssoProtocol(config);
  const run = async () =>
    setResult((await actions.test.perform({ id: config.id, probe: protocol === "oidc" && probe })) ?? null);
  return (
    <Modal isOpen onOpenChange={(o) => (o ? undefined : onClose())} size="lg">
      <ModalContent>
        <ModalHeader>{t("sso.testDialog.title")}</ModalHeader>
        <ModalBody>
          <p className="text-sm">
            {t("sso.testDialog.description", {
              name: config.name || t("sso.unnamed"),
              provider: PROTOCOL_LABEL[protocol],
            })}
          </p>
          <p className="text-xs text-default-500">{t("sso.testDialog.note")}</p>
          {protocol === "oidc" ? (
            <Switch size="sm" isSelected={probe} onValueChange={setProbe}>
              <span className="flex flex-col">
                <span>{t("sso.testDialog.probe")}</span>
                <span className="text-xs text-default-500">{t("sso.testDialog.probeHint")}</span>
              </span>
            </Switch>
          ) : null}
          {actions.test.alerts.props.error ? (
            <p role="alert" className="text-sm text-danger">
              {actions.test.alerts.props.error}
            </p>
          ) : null}
          {result ? (
            <div className="flex flex-col gap-1" data-testid="sso-test-result">
              <p className={`text-sm font-semibold ${result.ok ? "text-success" : "text-danger"}`}>
                {result.ok ? t("sso.testDialog.allPassed") : t("sso.testDialog.someFailed")}
              </p>
              <ul className="text-sm">
                {result.items.map((i) => (
                  <li key={i.field} className={i.pass ? "text-success" : "text-danger"}>
                    {i.field} · {i.message}
                  </li>
                ))}
              </ul>
              {result.discoveryMessage ? (
                <p className={`text-sm ${result.discoveryReachable ? "text-success" : "text-warning-600"}`}>
                  {result.discoveryMessage}
                </p>
              ) : null}
            </div>
          ) : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={onClose}>
            {t("common.close")}
          </Button>
          <Button color="primary" isLoading={actions.test.busy} onPress={() => void run()}>
            {result ? t("sso.testDialog.again") : t("sso.testDialog.run")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function SsoMetadataDialog({
  config,
  actions,
  onClose,
}: {
  config: SsoConfigReply;
  actions: Actions;
  onClose: () => void;
}) {
  const { t } = useAdminPage();
  const [xml, setXml] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const load = async () => setXml((await actions.metadata.perform(config.id)) ?? xml);
  const copy = async () => {
    if (xml === null) return;
    await navigator.clipboard?.writeText(xml).catch(() => undefined);
    setCopied(true);
    setTimeout(() => setCopied(false), 1800);
  };
  return (
    <Modal isOpen onOpenChange={(o) => (o ? undefined : onClose())} size="2xl" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader>{t("sso.metadataDialog.title")}</ModalHeader>
        <ModalBody>
          <p className="text-sm">{t("sso.metadataDialog.description")}</p>
          <p className="text-xs text-default-500">{t("sso.metadataDialog.hint")}</p>
          {actions.metadata.alerts.props.error ? (
            <p role="alert" className="text-sm text-danger">
              {actions.metadata.alerts.props.error}
            </p>
          ) : null}
          {xml === null ? (
            <p className="text-sm text-default-500">{t("sso.metadataDialog.before")}</p>
          ) : (
            // Text, never markup: the XML is shown as it came.
            <pre
              data-testid="sso-metadata"
              className="max-h-80 overflow-auto whitespace-pre-wrap rounded-lg bg-default-100 p-3 font-mono text-xs"
            >
              {xml}
            </pre>
          )}
        </ModalBody>
        <ModalFooter>
          {xml !== null ? (
            <Button variant="flat" onPress={() => void copy()}>
              {copied ? t("sso.metadataDialog.copied") : t("sso.metadataDialog.copy")}
            </Button>
          ) : null}
          <Button variant="light" onPress={onClose}>
            {t("common.close")}
          </Button>
          <Button color="primary" isLoading={actions.metadata.busy} onPress={() => void load()}>
            {xml === null ? t("sso.metadataDialog.load") : t("sso.metadataDialog.reload")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
