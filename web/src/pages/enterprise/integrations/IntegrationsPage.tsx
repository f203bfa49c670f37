import { Button, Chip, Input, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader, Tooltip } from "@heroui/react";
import { useQuery } from "@tanstack/react-query";
import { Check, Copy, ExternalLink, Plug, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import type { ImIntegrationSetting, ImTestReply } from "@contract/admin/im-integrations.ts";
import {
  imIntegrationKeys,
  removeImIntegration,
  saveImIntegration,
  settingsQueries,
  testImIntegration,
} from "../../../api/admin";
import { errorText, localTime, useAction } from "../../../kit";
import { NoEnterprise } from "../console/NoEnterprise";
import { useAdminPage } from "../console/useAdminPage";
import { ConfirmDialog, EmptyState, FormDialog, PageHeader, RefreshButton, StatRow } from "../furniture";
import { imRequest, PROVIDERS, type ImForm, type ImProviderDef } from "./integrations-logic";

export default function IntegrationsPage() {
  const { t, enterpriseId } = useAdminPage();
  if (!enterpriseId)
    return <NoEnterprise title={t("common.noEnterprise")} description={t("integrations.noEnterprise")} />;
  return <Integrations eid={enterpriseId} />;
}

type Dialog = { kind: "edit" | "test" | "remove"; def: ImProviderDef; setting: ImIntegrationSetting | undefined };

function Integrations({ eid }: { eid: string }) {
  const { api, t } = useAdminPage();
  const query = useQuery(settingsQueries.imIntegrations(api, eid));
  const invalidates = [imIntegrationKeys.list(eid)];
  const done = () => true as const;
  const save = useAction({
    run: (v: { provider: string; form: ImForm }) => saveImIntegration(api, v.provider, imRequest(v.form)).then(done),
    invalidates,
  });
  const test = useAction({ run: (provider: string) => testImIntegration(api, provider), invalidates, silent: true });
  const remove = useAction({ run: (provider: string) => removeImIntegration(api, provider).then(done), invalidates });
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [result, setResult] = useState<{ reply?: ImTestReply; error?: string } | null>(null);
  const settings = query.data ?? [];
  const of = (p: string) => settings.find((s) => s.provider === p);
  const callback = (p: string) => `${api.baseUrl.replace(/\/$/, "")}/integrations/events/${p}`;
  const configured = settings.filter((s) => s.configured).length;
  const fallback = settings.filter((s) => !s.configured && s.platformFallback).length;
  const lastTested = settings
    .map((s) => s.lastTestedAt)
    .filter((v): v is string => Boolean(v))
    .sort()
    .at(-1);
  const close = () => setDialog(null);

  const runTest = async (def: ImProviderDef) => {
    setResult(null);
    setDialog({ kind: "test", def, setting: of(def.key) });
    const reply = await test.perform(def.key);
    setResult(reply ? { reply } : { error: test.error ? errorText(test.error) : t("integrations.testFailed") });
  };

  return (
    <div className="flex flex-col gap-5">
      <PageHeader
        icon={<Plug size={20} />}
        eyebrow={t("integrations.eyebrow")}
        title={t("integrations.title")}
        description={t("integrations.description")}
        actions={<RefreshButton query={query} />}
      />
      <StatRow
        loading={query.isPending}
        icon={<Plug size={18} />}
        stats={[
          {
            label: t("integrations.stats.configured"),
            value: query.data ? `${configured}/3` : "—",
            tone: "brand",
          },
          {
            label: t("integrations.stats.fallback"),
            value: query.data ? fallback : "—",
            hint: t("integrations.stats.fallbackHint"),
            tone: "caution",
          },
          {
            label: t("integrations.stats.lastTest"),
            value: lastTested ? localTime(lastTested) : "—",
            tone: "info",
          },
        ]}
      />
      {query.isError ? (
        <div role="alert" className="flex items-center gap-3 text-sm text-danger">
          {errorText(query.error)}
          <Button size="sm" variant="flat" onPress={() => void query.refetch()}>
            {t("common.retry")}
          </Button>
        </div>
      ) : null}
      {query.data ? (
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
          {PROVIDERS.map((def) => (
            <ProviderCard
              key={def.key}
              def={def}
              setting={of(def.key)}
              callback={callback(def.key)}
              testing={test.busy && dialog?.def.key === def.key}
              onEdit={() => (save.reset(), setDialog({ kind: "edit", def, setting: of(def.key) }))}
              onTest={() => void runTest(def)}
              onRemove={() => (remove.reset(), setDialog({ kind: "remove", def, setting: of(def.key) }))}
            />
          ))}
        </div>
      ) : null}

      {dialog?.kind === "edit" ? (
        <ProviderDialog
          def={dialog.def}
          setting={dialog.setting}
          busy={save.busy}
          error={save.alerts.props.error || undefined}
          onClose={close}
          onSave={async (form) => {
            if ((await save.perform({ provider: dialog.def.key, form })) !== undefined) close();
          }}
        />
      ) : null}
      {dialog?.kind === "test" ? (
        <Modal isOpen onOpenChange={(o) => (o ? undefined : close())}>
          <ModalContent>
            <ModalHeader>{t("integrations.testTitle")}</ModalHeader>
            <ModalBody>
              {result === null ? (
                <p className="text-sm text-default-500">{t("loading")}</p>
              ) : result.reply?.ok ? (
                <div className="flex flex-col gap-2">
                  <p className="text-sm text-success">{t("integrations.testOk")}</p>
                  <code className="break-all text-xs">{callback(dialog.def.key)}</code>
                </div>
              ) : (
                <p role="alert" className="text-sm text-danger">
                  {result.reply?.error || result.error || t("integrations.testFailed")}
                </p>
              )}
            </ModalBody>
            <ModalFooter>
              <Button onPress={close}>{t("common.close")}</Button>
            </ModalFooter>
          </ModalContent>
        </Modal>
      ) : null}
      {dialog?.kind === "remove" ? (
        <ConfirmDialog
          isOpen
          tone="danger"
          title={t("integrations.removeTitle")}
          description={t("integrations.removeDescription")}
          confirmLabel={t("integrations.remove")}
          cancelLabel={t("common.cancel")}
          busy={remove.busy}
          error={remove.alerts.props.error || undefined}
          onCancel={close}
          // A failed removal keeps the dialog open with its error.
          onConfirm={() => void remove.perform(dialog.def.key).then((ok) => ok && close())}
        />
      ) : null}
    </div>
  );
}

function ProviderCard(p: {
  def: ImProviderDef;
  setting: ImIntegrationSetting | undefined;
  callback: string;
  testing: boolean;
  onEdit: () => void;
  onTest: () => void;
  onRemove: () => void;
}) {
  const { t } = useAdminPage();
  const [copied, setCopied] = useState(false);
  const s = p.setting;
  const status = s?.configured ? "configured" : s?.platformFallback ? "fallback" : "none";
  const copy = async () => {
    await navigator.clipboard?.writeText(p.callback).catch(() => undefined);
    setCopied(true);
    setTimeout(() => setCopied(false), 1500);
  };
  return (
    <section
      aria-label={t(`integrations.provider.${p.def.key}`)}
      className="pelkor-card flex flex-col gap-3 rounded-xl bg-content1 p-4"
    >
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="font-semibold">{t(`integrations.provider.${p.def.key}`)}</h3>
          <p className="text-xs text-default-500">{t(`integrations.hint.${p.def.key}`)}</p>
        </div>
        <Chip
          size="sm"
          variant="flat"
          color={status === "configured" ? "success" : status === "fallback" ? "warning" : "default"}
        >
          {t(`integrations.status.${status}`)}
        </Chip>
      </div>
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
        {s?.appId || s?.corpId ? (
          <>
            <dt className="text-default-500">{t("integrations.summary.appId")}</dt>
            <dd className="break-all">{s.appId || s.corpId}</dd>
          </>
        ) : null}
        <dt className="text-default-500">{t("integrations.summary.secret")}</dt>
        <dd>{s?.hasSecret ? "••••••••" : "—"}</dd>
        <dt className="text-default-500">{t("integrations.summary.approvalCodes")}</dt>
        <dd>{Object.keys(s?.approvalCodes ?? {}).length}</dd>
      </dl>
      <div className="flex items-center gap-2">
        <code className="min-w-0 flex-1 truncate text-xs">{p.callback}</code>
        <Button
          isIconOnly
          size="sm"
          variant="light"
          aria-label={t("integrations.copyCallback")}
          onPress={() => void copy()}
        >
          {copied ? <Check size={14} /> : <Copy size={14} />}
        </Button>
      </div>
      <a
        className="flex items-center gap-1 text-xs text-primary"
        href={p.def.console}
        target="_blank"
        rel="noopener noreferrer"
      >
        {t("integrations.consoleLink")} <ExternalLink size={12} aria-hidden />
      </a>
      <div className="flex gap-2">
        <Button size="sm" variant="flat" onPress={p.onEdit}>
          {t("integrations.configure")}
        </Button>
        <Tooltip content={t("integrations.testDisabled")} isDisabled={Boolean(s?.configured)}>
          <span>
            <Button
              size="sm"
              variant="flat"
              isDisabled={!s?.configured || p.testing}
              isLoading={p.testing}
              onPress={p.onTest}
            >
              {t("integrations.test")}
            </Button>
          </span>
        </Tooltip>
        {s?.configured ? (
          <Button size="sm" variant="light" color="danger" startContent={<Trash2 size={14} />} onPress={p.onRemove}>
            {t("integrations.remove")}
          </Button>
        ) : null}
      </div>
    </section>
  );
}

function ProviderDialog(p: {
  def: ImProviderDef;
  setting: ImIntegrationSetting | undefined;
  busy: boolean;
  error: string | undefined;
  onClose: () => void;
  onSave: (form: ImForm) => void;
}) {
  const { t } = useAdminPage();
  // Secrets start blank and live only in this dialog's state.
  const [form, setForm] = useState<ImForm>(() => ({
    appId: p.setting?.appId ?? "",
    corpId: p.setting?.corpId ?? "",
    agentId: p.setting?.agentId ?? "",
    secret: "",
    webhookToken: "",
    webhookAesKey: "",
    codes: Object.entries(p.setting?.approvalCodes ?? {}).map(([type, code]) => ({ type, code })),
  }));
  const name = t(`integrations.provider.${p.def.key}`);
  return (
    <FormDialog
      isOpen
      title={t("integrations.dialogTitle", { provider: name })}
      onClose={p.onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("common.save")}
      onSubmit={() => p.onSave(form)}
      busy={p.busy}
      {...(p.error ? { error: p.error } : {})}
    >
      <p className="text-xs text-default-500">{t("integrations.dialogHint")}</p>
      <h4 className="text-sm font-semibold">{t("integrations.credentials")}</h4>
      {p.def.fields.map((f) => (
        <Input
          key={f.key}
          label={`${t(`integrations.field.${f.labelKey}`)}${f.required ? "" : t("integrations.optional")}`}
          type={f.secret ? "password" : "text"}
          autoComplete="off"
          value={form[f.key]}
          onValueChange={(v) => setForm((x) => ({ ...x, [f.key]: v }))}
          {...(f.secret && p.setting?.hasSecret ? { placeholder: t("integrations.keepSecret") } : {})}
        />
      ))}
      <div className="flex items-center justify-between">
        <h4 className="text-sm font-semibold">{t("integrations.approvalCodes")}</h4>
        <Button
          size="sm"
          variant="light"
          startContent={<Plus size={14} />}
          onPress={() => setForm((x) => ({ ...x, codes: [...x.codes, { type: "", code: "" }] }))}
        >
          {t("integrations.add")}
        </Button>
      </div>
      <p className="text-xs text-default-500">{t("integrations.approvalHint")}</p>
      {form.codes.length === 0 ? (
        <EmptyState compact icon={<Plug size={16} />} title={t("integrations.noCodes")} description="" />
      ) : (
        form.codes.map((c, i) => (
          <div key={i} className="flex items-center gap-2">
            <Input
              size="sm"
              aria-label={t("integrations.codeType")}
              placeholder={t("integrations.codeType")}
              value={c.type}
              onValueChange={(v) =>
                setForm((x) => ({ ...x, codes: x.codes.map((y, j) => (j === i ? { ...y, type: v } : y)) }))
              }
            />
            <Input
              size="sm"
              aria-label={t("integrations.codeValue")}
              placeholder={t("integrations.codeValue")}
              value={c.code}
              onValueChange={(v) =>
                setForm((x) => ({ ...x, codes: x.codes.map((y, j) => (j === i ? { ...y, code: v } : y)) }))
              }
            />
            <Button
              isIconOnly
              size="sm"
              variant="light"
              aria-label={t("integrations.removeCode")}
              onPress={() => setForm((x) => ({ ...x, codes: x.codes.filter((_, j) => j !== i) }))}
            >
              <Trash2 size={14} />
            </Button>
          </div>
        ))
      )}
    </FormDialog>
  );
}
