import { Accordion, AccordionItem, Button, Chip, Input, Snippet, Spinner, Tooltip } from "@heroui/react";
import { Globe, Plus, RefreshCw, ShieldCheck, Trash2 } from "lucide-react";
import { useState } from "react";
import type { CustomDomain } from "../../api/domains";
import {
  AlertPair,
  Card,
  DataTable,
  PageFrame,
  tableQuery,
  useAlertPair,
  useConfirm,
  type TableColumnDef,
} from "../../kit";
import {
  chipText,
  deleteBody,
  dnsRecords,
  domainStatus,
  guideDomains,
  tlsInFlight,
  tlsStatus,
} from "./integrations-logic";
import { useDomainActions, useDomainList } from "./useDomains";

const DESCRIPTION =
  "添加品牌域名 → 按 CNAME/TXT 引导配 DNS → 验证 → TLS 自动轮询生效。真实 provider 待凭证(§3-E)。N4 A2。";
const WAITING = "等待 DNS 传播 / 证书签发中,系统每 8 秒自动复检";

function StatusChip({ d }: { d: CustomDomain }) {
  const s = domainStatus(d.status);
  return (
    <Chip size="sm" variant="flat" color={s.color} classNames={chipText(s.color)}>
      {s.label}
    </Chip>
  );
}

function TlsChip({ d, prefix = "" }: { d: CustomDomain; prefix?: string }) {
  const s = tlsStatus(d.tlsStatus);
  return (
    <Chip size="sm" variant="flat" color={s.color} classNames={chipText(s.color)}>
      {prefix}
      {s.label}
    </Chip>
  );
}

export default function DomainsPage() {
  const list = useDomainList();
  const outcome = useAlertPair();
  const actions = useDomainActions(outcome);
  const { confirm, dialog } = useConfirm();
  const [hostname, setHostname] = useState("");
  const domains = list.data ?? [];
  const guide = guideDomains(domains);

  const add = async () => {
    const h = hostname.trim();
    if (!h) return;
    if ((await actions.add(h)) !== undefined) setHostname("");
  };
  const isBusy = (id: string, what: "verify" | "refresh") => actions.busy?.id === id && actions.busy.what === what;

  const columns: TableColumnDef<CustomDomain>[] = [
    {
      key: "hostname",
      label: "域名",
      render: (d) => (
        <Snippet size="sm" symbol="" variant="flat">
          {d.hostname}
        </Snippet>
      ),
    },
    { key: "status", label: "状态", render: (d) => <StatusChip d={d} /> },
    {
      key: "tlsStatus",
      label: "TLS",
      render: (d) => (
        <div className="flex items-center gap-2">
          <TlsChip d={d} />
          {tlsInFlight(d) ? (
            <Tooltip content={WAITING}>
              <span role="img" aria-label={WAITING}>
                <Spinner size="sm" aria-hidden="true" />
              </span>
            </Tooltip>
          ) : null}
        </div>
      ),
    },
    {
      key: "actions",
      label: "操作",
      align: "end",
      render: (d) => (
        <div className="flex items-center justify-end gap-1">
          <Button
            size="sm"
            variant="flat"
            startContent={isBusy(d.id, "refresh") ? undefined : <ShieldCheck size={14} />}
            isLoading={isBusy(d.id, "refresh")}
            onPress={() => void actions.refresh(d.id)}
          >
            刷新 TLS
          </Button>
          <Tooltip content="删除域名">
            <Button
              size="sm"
              isIconOnly
              variant="light"
              color="danger"
              aria-label="删除域名"
              onPress={async () => {
                const ok = await confirm({
                  title: "删除白标域名",
                  body: deleteBody(d),
                  confirmText: "删除",
                  tone: "danger",
                });
                if (ok) void actions.remove({ id: d.id, hostname: d.hostname });
              }}
            >
              <Trash2 size={14} />
            </Button>
          </Tooltip>
        </div>
      ),
    },
  ];

  return (
    <PageFrame title="白标域名" description={DESCRIPTION}>
      {dialog}
      <AlertPair {...outcome.props} />
      <Card title="添加域名" icon={<Plus size={16} />} accent>
        <div className="flex items-end gap-2">
          <Input
            variant="bordered"
            size="sm"
            label="域名(如 scan.yourbrand.com)"
            value={hostname}
            onValueChange={setHostname}
            onKeyDown={(e) => {
              if (e.key === "Enter") void add();
            }}
          />
          <Button color="primary" isDisabled={!hostname.trim()} onPress={() => void add()}>
            添加
          </Button>
        </div>
      </Card>
      <Card
        title={`域名(${domains.length})`}
        icon={<Globe size={16} />}
        actions={
          <Button
            size="sm"
            variant="flat"
            startContent={<RefreshCw size={14} />}
            isLoading={list.isFetching}
            onPress={() => void list.refetch()}
          >
            刷新
          </Button>
        }
      >
        <DataTable
          ariaLabel="白标域名列表"
          isCompact
          columns={columns}
          rowKey={(d) => d.id}
          {...tableQuery(list)}
          emptyTitle="暂无白标域名"
          emptyHint="添加品牌域名,按引导配置 DNS 后验证生效。"
        />
      </Card>
      {guide.length > 0 ? (
        <Card title="DNS 配置引导">
          <p className="mb-2 text-sm text-default-600">
            在你的 DNS 服务商添加下列记录,然后点验证;生效后本卡片自动收起。
          </p>
          <Accordion
            key={guide.map((d) => d.id).join(",")}
            selectionMode="multiple"
            defaultExpandedKeys={guide.map((d) => d.id)}
            variant="splitted"
          >
            {guide.map((d) => (
              <AccordionItem
                key={d.id}
                aria-label={d.hostname}
                title={
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-mono text-sm">{d.hostname}</span>
                    <StatusChip d={d} />
                    <TlsChip d={d} prefix="TLS " />
                  </div>
                }
              >
                <div className="flex flex-col gap-3 pb-2">
                  {dnsRecords(d).map((r) => (
                    <div key={r.type} className="flex flex-wrap items-center gap-2 text-sm">
                      <Chip size="sm" variant="bordered" color="primary">
                        {r.type}
                      </Chip>
                      <span className="text-default-500">主机</span>
                      <span className="font-mono">{r.host}</span>
                      <span className="text-default-500">值</span>
                      <Snippet size="sm" symbol="" variant="flat">
                        {r.value}
                      </Snippet>
                    </div>
                  ))}
                  {d.status === "verifying" || tlsInFlight(d) ? (
                    <div className="flex items-center gap-2 text-xs text-default-500">
                      <Spinner size="sm" aria-hidden="true" />
                      {WAITING}…
                    </div>
                  ) : null}
                  <div>
                    <Button
                      size="sm"
                      color="primary"
                      isLoading={isBusy(d.id, "verify")}
                      onPress={() => void actions.verify(d.id)}
                    >
                      验证
                    </Button>
                  </div>
                </div>
              </AccordionItem>
            ))}
          </Accordion>
        </Card>
      ) : null}
    </PageFrame>
  );
}
