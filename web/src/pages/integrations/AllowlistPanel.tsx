import { Button, Chip, Input } from "@heroui/react";
import { ListChecks, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import type { AllowlistEntry } from "../../api/allowlist";
import { AlertPair, Card, DataTable, formatTime, tableQuery, useConfirm, type TableColumnDef } from "../../kit";
import { allowlistSource, isRemovable } from "./integrations-logic";
import { useAllowlist, useAllowlistActions } from "./useIntegrations";

const columns: TableColumnDef<AllowlistEntry>[] = [
  { key: "domain", label: "域名", render: (r) => <span className="font-mono text-xs">{r.domain}</span> },
  {
    key: "source",
    label: "来源",
    render: (r) => {
      const s = allowlistSource(r.source);
      return (
        <Chip size="sm" variant="flat" color={s.color}>
          {s.label}
        </Chip>
      );
    },
  },
  { key: "createdAt", label: "添加时间", render: (r) => <span className="text-xs">{formatTime(r.createdAt)}</span> },
];

export function AllowlistPanel() {
  const list = useAllowlist();
  const { alerts, add, remove } = useAllowlistActions();
  const { confirm, dialog } = useConfirm();
  const [domain, setDomain] = useState("");
  const submit = async () => {
    const d = domain.trim().toLowerCase();
    if (!d) return;
    if ((await add.perform(d)) !== undefined) setDomain("");
  };
  return (
    <Card title="扫码目的地白名单" icon={<ListChecks size={16} />}>
      {dialog}
      <div className="flex flex-col gap-3">
        <p className="text-sm text-default-600">
          扫码跳转与表单提交后跳转只放行以下域名(未命中一律拦截)。独立站/平台应用来源自动同步,只读。
        </p>
        <AlertPair {...alerts.props} />
        <div className="flex items-end gap-2">
          <Input
            variant="bordered"
            size="sm"
            label="添加域名(手工)"
            placeholder="download.brand-demo.example"
            value={domain}
            onValueChange={setDomain}
            onKeyDown={(e) => {
              if (e.key === "Enter") void submit();
            }}
          />
          <Button size="sm" startContent={<Plus size={14} />} isLoading={add.busy} onPress={() => void submit()}>
            添加
          </Button>
        </div>
        <DataTable
          ariaLabel="扫码目的地白名单"
          isCompact
          columns={columns}
          rowKey={(r) => r.domain}
          {...tableQuery(list)}
          rowActions={[
            {
              key: "remove",
              label: "移出白名单",
              tone: "danger",
              icon: <Trash2 size={14} />,
              isDisabled: (r) => !isRemovable(r),
              onAction: async (r) => {
                const ok = await confirm({
                  title: `移出 ${r.domain}?`,
                  body: "扫码将不再允许跳转到该域名(立即生效,fail-closed)。",
                  confirmText: "移出",
                  tone: "danger",
                });
                if (ok) void remove.perform(r.domain);
              },
            },
          ]}
          emptyTitle="还没有白名单域名"
          emptyHint="添加你的说明书站 / App 下载页域名,或在独立站验证域名后自动同步。"
        />
      </div>
    </Card>
  );
}
