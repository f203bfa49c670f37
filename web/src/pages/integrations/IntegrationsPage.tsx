import { Alert, Button, Chip, Input, Snippet, Tooltip } from "@heroui/react";
import { ArrowRight, Link2, Plug, Plus, Store, Ticket, Trash2, Unplug, Wand2 } from "lucide-react";
import { useState } from "react";
import { Link } from "react-router";
import { STORE_PLATFORMS, type StoreConnection } from "../../api/integrations";
import {
  AlertPair,
  Card,
  DataTable,
  PageFrame,
  StatTile,
  StateView,
  formatTime,
  tableQuery,
  useAlertPair,
  useConfirm,
  type TableColumnDef,
} from "../../kit";
import { AllowlistPanel } from "./AllowlistPanel";
import { EmbedWizard } from "./EmbedWizard";
import {
  chipText,
  connectionStatus,
  connectionTiles,
  hasApp,
  isPlaceholder,
  platformLabel,
} from "./integrations-logic";
import { useConnectionActions, useConnections } from "./useIntegrations";

const DESCRIPTION =
  "配置独立站/商店连接(Shopify/Shoplazza/Woo)+ 连接健康。真实 OAuth 安装/探活待凭证(§3-E)。L 域 M13。";

const columns: TableColumnDef<StoreConnection>[] = [
  {
    key: "platform",
    label: "平台",
    render: (r) => (
      <Chip size="sm" variant="flat" startContent={<Store size={12} />}>
        {platformLabel(r.platform)}
      </Chip>
    ),
  },
  {
    key: "shopDomain",
    label: "店铺域名",
    render: (r) => (
      <Snippet size="sm" symbol="" variant="flat">
        {r.shopDomain}
      </Snippet>
    ),
  },
  {
    key: "status",
    label: "状态",
    render: (r) => {
      const s = connectionStatus(r.status);
      return (
        <div className="flex items-center gap-1">
          <Chip size="sm" variant="flat" color={s.color} classNames={chipText(s.color)}>
            {s.label}
          </Chip>
          {isPlaceholder(r) ? (
            <Tooltip content="占位连接:尚未接通真实 OAuth / 凭证,仅为元数据标记">
              <Chip size="sm" variant="flat" color="warning">
                占位
              </Chip>
            </Tooltip>
          ) : null}
        </div>
      );
    },
  },
  {
    key: "lastCheckedAt",
    label: "上次探活",
    render: (r) => <span className="text-xs">{r.lastCheckedAt ? formatTime(r.lastCheckedAt) : "从未"}</span>,
  },
];

export default function IntegrationsPage() {
  const connections = useConnections();
  const outcome = useAlertPair();
  const actions = useConnectionActions(outcome);
  const { confirm, dialog } = useConfirm();
  const [platform, setPlatform] = useState<string>("shopify");
  const [shop, setShop] = useState("");

  if (connections.isPending && !connections.isError) return <StateView state="loading" loadingLabel="加载集成…" />;

  const list = connections.data ?? [];
  const tiles = connectionTiles(list);
  const blank = !shop.trim();
  const add = async () => {
    if ((await actions.add.perform({ platform, shop })) !== undefined) setShop("");
  };

  return (
    <PageFrame
      title="集成生态"
      description={DESCRIPTION}
      actions={
        <Button as={Link} to="/round-trip" variant="flat" startContent={<Ticket size={14} />}>
          复购折扣码
        </Button>
      }
    >
      {dialog}
      <AlertPair {...outcome.props} />
      {list.some((c) => !c.credentialRef) ? (
        <Alert
          color="warning"
          title="部分连接为「仅登记」,未走 App 授权"
          description="Shopify/Shoplazza 推荐「一键安装 App」走 OAuth(回调后自动连接)。手动「仅登记」的连接需在凭证管理配置密钥后才实连与探活。"
          endContent={
            <Button as={Link} to="/credentials" size="sm" color="warning" variant="flat">
              去配置凭证
            </Button>
          }
        />
      ) : null}
      <div className="grid gap-4 lg:grid-cols-3">
        <Card title="新增连接" icon={<Plus size={16} />} accent>
          <div className="flex flex-col gap-3">
            <span className="text-sm text-default-600">选择平台</span>
            <div className="grid grid-cols-2 gap-2" role="group" aria-label="选择平台">
              {STORE_PLATFORMS.map((p) => (
                <Button
                  key={p}
                  size="sm"
                  aria-pressed={p === platform}
                  color={p === platform ? "primary" : "default"}
                  variant={p === platform ? "solid" : "flat"}
                  onPress={() => setPlatform(p)}
                >
                  {platformLabel(p)}
                </Button>
              ))}
            </div>
            <Input
              variant="bordered"
              size="sm"
              label="店铺域名"
              placeholder="brand-demo.myshopify.com"
              value={shop}
              onValueChange={setShop}
            />
            {hasApp(platform) ? (
              <>
                <Button
                  color="primary"
                  startContent={<Plug size={14} />}
                  isDisabled={blank}
                  isLoading={actions.install.busy}
                  onPress={() => void actions.install.perform({ platform, shop })}
                >
                  一键安装 App(OAuth 授权)
                </Button>
                <Button variant="flat" isDisabled={blank} isLoading={actions.add.busy} onPress={() => void add()}>
                  仅登记(手动配凭证)
                </Button>
                <p className="text-xs text-default-500">
                  推荐「一键安装」:跳转 {platform} 授权页,回调后店铺自动连接并注入体验块;无需手填密钥。
                </p>
              </>
            ) : (
              <>
                <Button color="primary" isDisabled={blank} isLoading={actions.add.busy} onPress={() => void add()}>
                  添加连接
                </Button>
                <p className="text-xs text-default-500">该平台走凭证配置(Vault),添加后在凭证管理填入密钥。</p>
              </>
            )}
          </div>
        </Card>
        <Card title="已配置连接" icon={<Link2 size={16} />} className="lg:col-span-2">
          <div className="mb-3 grid grid-cols-3 gap-3">
            <StatTile label="连接数" value={String(tiles.total)} />
            <StatTile label="已连" value={String(tiles.connected)} tone="success" />
            <StatTile label="异常" value={String(tiles.failing)} tone={tiles.failing > 0 ? "danger" : "default"} />
          </div>
          <DataTable
            ariaLabel="已配置连接列表"
            isCompact
            columns={columns}
            rowKey={(r) => r.id}
            {...tableQuery(connections)}
            rowActions={[
              {
                key: "connect",
                label: "标记为已连接(占位)",
                icon: <Plug size={14} />,
                isDisabled: (r) => r.status === "connected",
                onAction: (r) => void actions.mark.perform({ id: r.id, status: "connected" }),
              },
              {
                key: "disconnect",
                label: "标记为未连接",
                icon: <Unplug size={14} />,
                isDisabled: (r) => r.status !== "connected",
                onAction: (r) => void actions.mark.perform({ id: r.id, status: "disconnected" }),
              },
              {
                key: "delete",
                label: "删除",
                tone: "danger",
                icon: <Trash2 size={14} />,
                onAction: async (r) => {
                  const ok = await confirm({
                    title: "删除集成连接?",
                    body: `${platformLabel(r.platform)} · ${r.shopDomain} 删除后将断开 round-trip 复购码联动与画像回流,且不可恢复。`,
                    confirmText: "删除",
                    tone: "danger",
                  });
                  if (ok) void actions.remove.perform(r.id);
                },
              },
            ]}
            emptyTitle="暂无集成连接"
            emptyHint="左侧新增独立站/商店连接,接通后联动复购码与画像。"
          />
        </Card>
        {tiles.connected > 0 ? (
          <Card title="下一步:配置体验块" icon={<Wand2 size={16} />} className="lg:col-span-3">
            <div className="flex flex-wrap items-center justify-between gap-3">
              <p className="text-sm text-default-600">
                已连接 {tiles.connected} 个店铺。到体验编辑器定义验真/保修/复购块,发布后自动在店铺生效。
              </p>
              <Button as={Link} to="/experiences" color="primary" variant="flat" endContent={<ArrowRight size={14} />}>
                去体验编辑器
              </Button>
            </div>
          </Card>
        ) : null}
        <Card
          title="手动嵌入(接入向导)"
          className="lg:col-span-3"
          footer="独立站/第三方页面无需装 App,选档复制代码即可;越深的档越融入你的设计。"
        >
          <div className="flex flex-col gap-6">
            <EmbedWizard onInstall={() => setPlatform("shopify")} />
            <AllowlistPanel />
          </div>
        </Card>
      </div>
    </PageFrame>
  );
}
