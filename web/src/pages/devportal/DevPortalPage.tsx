import { Alert, Button, Chip, Input, Select, SelectItem, Tab, Tabs } from "@heroui/react";
import { BookOpen, Code2, KeyRound, Pencil, Plus, ScrollText, Send, ShieldBan, Trash2, Webhook } from "lucide-react";
import { useState } from "react";
import { resolveApiBase } from "../../api/config";
import {
  API_KEY_SCOPES,
  type ApiKey,
  type KeyMode,
  type PublishableKey,
  type WebhookEndpoint,
} from "../../api/devportal";
import {
  AlertPair,
  Card,
  DataTable,
  OneTimeValueDialog,
  PageFrame,
  TagInput,
  useAlertPair,
  useConfirm,
} from "../../kit";
import { apiKeyColumns, publishableKeyColumns, webhookColumns } from "./columns";
import { DeliveriesDrawer, EventSelect, OriginsDrawer, QuotaModal, WebhookDrawer } from "./Dialogs";
import { issuedLabel } from "./devportal-logic";
import { useDevPortalLists, useDrawerSaves, useIssue, usePageActions } from "./useDevPortal";

const DESCRIPTION =
  "publishable key(消费者侧 ingest)· API Key(S2S)· Webhook 订阅+投递重投 · 开放 API 文档门户(N9)。密钥明文只显一次。";
const SANDBOX_NOTE = "沙箱 key:返回合成数据、写操作 no-op、不计配额,供集成联调。";
const EXAMPLE_ORIGIN = "https://shop.brand-demo.example";

type Open =
  | { kind: "quota"; key: ApiKey }
  | { kind: "origins"; key: PublishableKey }
  | { kind: "webhook"; hook: WebhookEndpoint }
  | { kind: "deliveries"; hook: WebhookEndpoint }
  | null;

export default function DevPortalPage() {
  const lists = useDevPortalLists();
  const outcome = useAlertPair();
  const { confirm, dialog } = useConfirm();
  // The issued secret lives here and nowhere else; closing the dialog drops it.
  const [secret, setSecret] = useState<{ label: string; value: string } | null>(null);
  const [open, setOpen] = useState<Open>(null);
  const close = () => setOpen(null);

  const [pkLabel, setPkLabel] = useState("");
  const [pkOrigins, setPkOrigins] = useState<string[]>([]);
  const [keyLabel, setKeyLabel] = useState("");
  const [scopes, setScopes] = useState<string[]>(["quorin:code:read"]);
  const [mode, setMode] = useState<KeyMode>("live");
  const [hookUrl, setHookUrl] = useState("");
  const [events, setEvents] = useState<string[]>(["scan.created", "code.activated"]);

  const issue = useIssue(outcome, (kind, value, keyMode) => setSecret({ label: issuedLabel(kind, keyMode), value }));
  const actions = usePageActions(outcome);
  const saves = useDrawerSaves(outcome, close);
  const openDrawer = (next: Open) => {
    saves.origins.reset();
    saves.webhook.reset();
    saves.quota.reset();
    setOpen(next);
  };

  const table = { isLoading: lists.isLoading, error: lists.error, onRetry: lists.retry, isCompact: true };

  return (
    <PageFrame title="开放平台 / 插件" description={DESCRIPTION}>
      {dialog}
      <OneTimeValueDialog
        isOpen={secret !== null}
        value={secret?.value ?? ""}
        label={secret?.label}
        hint="关闭后无法再次查看,请先复制并妥善保存。"
        onClose={() => setSecret(null)}
      />
      <div>
        <Button
          as="a"
          href={`${resolveApiBase()}/quorin/open/docs`}
          target="_blank"
          rel="noopener noreferrer"
          variant="bordered"
          startContent={<BookOpen size={16} />}
        >
          打开开放 API 文档门户(OpenAPI)
        </Button>
      </div>
      <AlertPair {...outcome.props} />

      <Card title="Publishable Keys(消费者侧)" icon={<Code2 size={16} />}>
        <div className="mb-4 flex flex-col gap-3 lg:flex-row lg:items-end">
          <Input
            variant="bordered"
            size="sm"
            label="pk 标签"
            value={pkLabel}
            onValueChange={setPkLabel}
            className="lg:max-w-xs"
          />
          <div className="flex-1">
            <TagInput
              label="允许来源 origins(留空=开放)"
              placeholder={`输入 origin 回车,如 ${EXAMPLE_ORIGIN}`}
              value={pkOrigins}
              onChange={setPkOrigins}
            />
          </div>
          <Button
            color="primary"
            startContent={<Plus size={14} />}
            isLoading={issue.publishableKey.busy}
            onPress={async () => {
              if (await issue.publishableKey.perform({ label: pkLabel, allowedOrigins: pkOrigins })) {
                setPkLabel("");
                setPkOrigins([]);
              }
            }}
          >
            签发 pk
          </Button>
        </div>
        <DataTable
          ariaLabel="publishable key 列表"
          {...table}
          columns={publishableKeyColumns}
          items={lists.publishableKeys}
          rowKey={(r) => r.id}
          rowActions={[
            {
              key: "origins",
              label: "编辑来源",
              icon: <Pencil size={14} />,
              onAction: (r) => openDrawer({ kind: "origins", key: r }),
            },
            {
              key: "revoke",
              label: "吊销",
              tone: "danger",
              icon: <ShieldBan size={14} />,
              onAction: async (r) => {
                const ok = await confirm({
                  title: "吊销 publishable key?",
                  body: `${r.keyMasked} 吊销后消费者侧站点将无法再用它采集数据,且不可恢复。`,
                  confirmText: "吊销",
                  tone: "danger",
                });
                if (ok) void actions.revokePk.perform(r.id);
              },
            },
          ]}
          emptyTitle="暂无 publishable key"
          emptyHint="签发 pk 给消费者侧站点采集小票/表单/会员。"
        />
      </Card>

      <Card title="API Keys(S2S)" icon={<KeyRound size={16} />}>
        <div className="mb-4 flex flex-col gap-3">
          <div className="flex flex-col gap-3 lg:flex-row lg:items-end">
            <Input
              variant="bordered"
              size="sm"
              label="标签"
              value={keyLabel}
              onValueChange={setKeyLabel}
              className="lg:max-w-xs"
            />
            <Select
              variant="bordered"
              size="sm"
              label="权限范围 scopes"
              selectionMode="multiple"
              isMultiline
              className="flex-1"
              selectedKeys={scopes}
              onSelectionChange={(keys) =>
                setScopes(API_KEY_SCOPES.filter((s) => keys === "all" || (keys as Set<string>).has(s)))
              }
              renderValue={(items) => (
                <div className="flex flex-wrap gap-1">
                  {items.map((i) => (
                    <Chip key={i.key} size="sm" variant="flat">
                      {String(i.key)}
                    </Chip>
                  ))}
                </div>
              )}
            >
              {API_KEY_SCOPES.map((s) => (
                <SelectItem key={s}>{s}</SelectItem>
              ))}
            </Select>
            <div className="flex flex-col gap-1">
              <span className="text-xs text-default-500">模式</span>
              <Tabs
                size="sm"
                aria-label="模式"
                selectedKey={mode}
                onSelectionChange={(k) => setMode(k === "sandbox" ? "sandbox" : "live")}
              >
                <Tab key="live" title="正式 live" />
                <Tab key="sandbox" title="沙箱 sandbox" />
              </Tabs>
            </div>
            <Button
              color="primary"
              startContent={<Plus size={14} />}
              isDisabled={scopes.length === 0}
              isLoading={issue.apiKey.busy}
              onPress={async () => {
                if (await issue.apiKey.perform({ scopes, label: keyLabel, mode })) setKeyLabel("");
              }}
            >
              签发
            </Button>
          </div>
          {mode === "sandbox" ? <Alert color="secondary" title={SANDBOX_NOTE} /> : null}
        </div>
        <DataTable
          ariaLabel="API Key 列表"
          {...table}
          columns={apiKeyColumns}
          items={lists.apiKeys}
          rowKey={(r) => r.id}
          rowActions={[
            {
              key: "quota",
              label: "设配额",
              icon: <Pencil size={14} />,
              onAction: (r) => openDrawer({ kind: "quota", key: r }),
            },
            {
              key: "revoke",
              label: "吊销",
              tone: "danger",
              icon: <ShieldBan size={14} />,
              onAction: async (r) => {
                const ok = await confirm({
                  title: "吊销 API Key?",
                  body: `${r.keyPrefix}… 吊销后用它发起的 S2S 调用会立即失败,且不可恢复。`,
                  confirmText: "吊销",
                  tone: "danger",
                });
                if (ok) void actions.revokeApiKey.perform(r.id);
              },
            },
          ]}
          emptyTitle="暂无 API Key"
          emptyHint="签发服务端到服务端(S2S)调用密钥。"
        />
      </Card>

      <Card title="Webhooks" icon={<Webhook size={16} />}>
        <div className="mb-4 flex flex-col gap-3 lg:flex-row lg:items-end">
          <Input
            variant="bordered"
            size="sm"
            label="回调 URL"
            value={hookUrl}
            onValueChange={setHookUrl}
            className="flex-1"
          />
          <div className="lg:w-80">
            <EventSelect value={events} onChange={setEvents} />
          </div>
          <Button
            color="primary"
            startContent={<Plus size={14} />}
            isDisabled={!hookUrl.trim() || events.length === 0}
            isLoading={actions.register.busy}
            onPress={async () => {
              if (await actions.register.perform({ url: hookUrl.trim(), events })) setHookUrl("");
            }}
          >
            注册
          </Button>
        </div>
        <DataTable
          ariaLabel="Webhook 列表"
          {...table}
          columns={webhookColumns}
          items={lists.webhooks}
          rowKey={(r) => r.id}
          rowActions={[
            {
              key: "edit",
              label: "编辑",
              icon: <Pencil size={14} />,
              onAction: (r) => openDrawer({ kind: "webhook", hook: r }),
            },
            {
              key: "deliveries",
              label: "投递记录",
              icon: <ScrollText size={14} />,
              onAction: (r) => openDrawer({ kind: "deliveries", hook: r }),
            },
            {
              key: "test",
              label: "发送测试事件",
              icon: <Send size={14} />,
              onAction: (r) => void actions.test.perform(r.id),
            },
            {
              key: "delete",
              label: "删除",
              tone: "danger",
              icon: <Trash2 size={14} />,
              onAction: async (r) => {
                const ok = await confirm({
                  title: "删除 Webhook?",
                  body: `${r.url} 删除后将停止接收所有订阅事件,且不可恢复。`,
                  confirmText: "删除",
                  tone: "danger",
                });
                if (ok) void actions.deleteWebhook.perform(r.id);
              },
            },
          ]}
          emptyTitle="暂无 Webhook"
          emptyHint="注册回调 URL 订阅扫码/激活等事件。"
        />
      </Card>

      {open?.kind === "quota" ? (
        <QuotaModal
          apiKey={open.key}
          busy={saves.quota.busy}
          alerts={saves.quota.alerts.props}
          onClose={close}
          onSave={(limit) => void saves.quota.perform({ id: open.key.id, limit })}
        />
      ) : null}
      {open?.kind === "origins" ? (
        <OriginsDrawer
          pk={open.key}
          busy={saves.origins.busy}
          alerts={saves.origins.alerts.props}
          onClose={close}
          onSave={(origins) => void saves.origins.perform({ id: open.key.id, origins })}
        />
      ) : null}
      {open?.kind === "webhook" ? (
        <WebhookDrawer
          hook={open.hook}
          busy={saves.webhook.busy}
          alerts={saves.webhook.alerts.props}
          onClose={close}
          onSave={(url, evts) => void saves.webhook.perform({ id: open.hook.id, req: { url, events: evts } })}
        />
      ) : null}
      {open?.kind === "deliveries" ? <DeliveriesDrawer hook={open.hook} onClose={close} /> : null}
    </PageFrame>
  );
}
