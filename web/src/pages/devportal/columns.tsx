import { Chip, Progress, Snippet, Tooltip } from "@heroui/react";
import type { ApiKey, Delivery, PublishableKey, WebhookEndpoint } from "../../api/devportal";
import { EMPTY, formatTime, type TableColumnDef } from "../../kit";
import { deliveryStatusColor, firstPlus, keyStatusColor, usageCell } from "./devportal-logic";

function StatusText({ status, color }: { status: string; color: ReturnType<typeof keyStatusColor> }) {
  return (
    <Chip
      size="sm"
      variant="flat"
      color={color}
      classNames={color === "danger" ? { content: "text-danger-700" } : undefined}
    >
      {status}
    </Chip>
  );
}

function ListTip({ items }: { items: readonly string[] }) {
  if (items.length === 0) return <span className="text-default-400">{EMPTY}</span>;
  return (
    <Tooltip
      content={
        <div className="flex flex-col text-xs">
          {items.map((i) => (
            <span key={i}>{i}</span>
          ))}
        </div>
      }
    >
      <span className="font-mono text-xs">{firstPlus(items)}</span>
    </Tooltip>
  );
}

export const publishableKeyColumns: TableColumnDef<PublishableKey>[] = [
  { key: "keyMasked", label: "密钥(掩码)", render: (r) => <span className="font-mono text-xs">{r.keyMasked}</span> },
  { key: "label", label: "标签", render: (r) => r.label || EMPTY },
  { key: "status", label: "状态", render: (r) => <StatusText status={r.status} color={keyStatusColor(r.status)} /> },
  {
    key: "allowedOrigins",
    label: "来源白名单",
    render: (r) =>
      r.allowedOrigins.length === 0 ? (
        <Chip size="sm" variant="flat" color="warning">
          开放(任意来源)
        </Chip>
      ) : (
        <Tooltip content={r.allowedOrigins.join(", ")}>
          <span className="block max-w-[260px] truncate text-xs">{r.allowedOrigins.join(", ")}</span>
        </Tooltip>
      ),
  },
];

function Usage({ apiKey }: { apiKey: ApiKey }) {
  const cell = usageCell(apiKey);
  if (cell.kind !== "bar") return <span className="text-xs text-default-500">{cell.text}</span>;
  return (
    <div className="flex min-w-[120px] flex-col gap-1">
      <Progress size="sm" aria-label={`用量 ${cell.text}`} value={cell.percent} color={cell.color} />
      <span className="font-mono text-xs">{cell.text}</span>
    </div>
  );
}

export const apiKeyColumns: TableColumnDef<ApiKey>[] = [
  {
    key: "keyPrefix",
    label: "前缀",
    render: (r) => (
      <Snippet size="sm" symbol="" variant="flat" codeString={r.keyPrefix} tooltipProps={{ content: "复制前缀" }}>
        {`${r.keyPrefix}…`}
      </Snippet>
    ),
  },
  { key: "label", label: "标签", render: (r) => r.label || EMPTY },
  {
    key: "status",
    label: "状态",
    render: (r) => (
      <div className="flex items-center gap-1">
        <StatusText status={r.status} color={keyStatusColor(r.status)} />
        {r.mode === "sandbox" ? (
          <Chip size="sm" variant="bordered" color="secondary">
            沙箱
          </Chip>
        ) : null}
      </div>
    ),
  },
  { key: "scopes", label: "权限范围", render: (r) => <ListTip items={r.scopes} /> },
  {
    key: "lastUsedAt",
    label: "最近使用",
    render: (r) => <span className="text-xs">{r.lastUsedAt ? formatTime(r.lastUsedAt) : "从未"}</span>,
  },
  { key: "usage", label: "用量/配额", render: (r) => <Usage apiKey={r} /> },
];

export const webhookColumns: TableColumnDef<WebhookEndpoint>[] = [
  {
    key: "url",
    label: "回调 URL",
    render: (r) => (
      <Tooltip content={r.url}>
        <span className="block max-w-[320px] truncate font-mono text-xs">{r.url}</span>
      </Tooltip>
    ),
  },
  { key: "events", label: "订阅事件", render: (r) => <ListTip items={r.events} /> },
  { key: "status", label: "状态", render: (r) => <StatusText status={r.status} color={keyStatusColor(r.status)} /> },
];

export const deliveryColumns: TableColumnDef<Delivery>[] = [
  { key: "eventType", label: "事件", render: (r) => <span className="font-mono text-xs">{r.eventType}</span> },
  { key: "attempts", label: "尝试", render: (r) => `第 ${r.attempts} 次` },
  { key: "statusCode", label: "HTTP", render: (r) => (r.statusCode !== undefined ? String(r.statusCode) : EMPTY) },
  {
    key: "status",
    label: "状态",
    render: (r) => <StatusText status={r.status} color={deliveryStatusColor(r.status)} />,
  },
];
