import { Alert, Button, Chip, Input, Tooltip } from "@heroui/react";
import { EMAIL_MAX_CHARS, PHONE_MAX_CHARS, REASON_MAX_CHARS } from "@contract/limits.ts";
import { Code2, Copy, ListX, RefreshCw, Search, ShieldOff, UserMinus } from "lucide-react";
import { useMemo, useState } from "react";
import { resolveApiBase } from "../../api/config";
import {
  AlertPair,
  Card,
  DataTable,
  PageFrame,
  StateView,
  errorText,
  fieldLimit,
  localTime,
  useConfirm,
  type TableColumnDef,
} from "../../kit";
import type { SuppressionEntry } from "../../api/compliance";
import { useLift, useOptOut, useSuppressionList } from "./useCompliance";
import {
  PAGE_SIZE,
  buttonSnippet,
  identifierType,
  iframeSnippet,
  isLoopbackBase,
  matchesSearch,
  optOutLink,
} from "./compliance-logic";

const DESCRIPTION = "抑制名单(标识级退订)+ 代客退订 + 消费者自助退订(可嵌入代码)。回灌/触达前置兜底门读此名单。C7。";

function Snippet({ title, code }: { title: string; code: string }) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(code);
      setCopied(true);
      setTimeout(() => setCopied(false), 1500);
    } catch {
      setCopied(false);
    }
  };
  return (
    <div className="flex flex-col gap-1">
      <div className="flex items-center justify-between text-xs font-medium text-default-600">
        <span>{title}</span>
        <Button
          size="sm"
          variant="light"
          startContent={<Copy size={12} />}
          onPress={() => void copy()}
          aria-label={`复制${title}`}
        >
          {copied ? "已复制" : "复制"}
        </Button>
      </div>
      <pre
        className="overflow-x-auto whitespace-pre-wrap break-all rounded-lg bg-default-100 p-3 font-mono text-xs"
        aria-label={title}
      >
        {code}
      </pre>
    </div>
  );
}

export default function CompliancePage() {
  const list = useSuppressionList();
  const [email, setEmail] = useState("");
  const [phone, setPhone] = useState("");
  const [reason, setReason] = useState("");
  const [query, setQuery] = useState("");
  const emailLimit = fieldLimit(email, EMAIL_MAX_CHARS);
  const phoneLimit = fieldLimit(phone, PHONE_MAX_CHARS);
  const reasonLimit = fieldLimit(reason, REASON_MAX_CHARS);
  const optOutOver = emailLimit.over || phoneLimit.over || reasonLimit.over;
  const [page, setPage] = useState(1);
  const { confirm, dialog } = useConfirm();
  const entries = useMemo(() => list.data ?? [], [list.data]);
  const optOut = useOptOut(() => {
    setEmail("");
    setPhone("");
  });
  const lifting = useLift();

  const apiBase = resolveApiBase();
  const link = optOutLink(apiBase);
  const loopback = isLoopbackBase(apiBase);

  const lift = async (row: SuppressionEntry) => {
    await confirm({
      title: "解除抑制",
      body: `将把 ${row.identifierValue} 移出抑制名单,此后回灌/触达会重新包含该标识。请确认已获得对方明确同意。`,
      confirmText: "解除抑制",
      tone: "warning",
      reasonRequired: true,
      reasonLabel: "解除原因(合规留痕)",
      reasonMax: REASON_MAX_CHARS,
      onConfirm: ({ reason }) => {
        optOut.reset();
        return lifting.attempt({ id: row.id, reason: reason ?? "", value: row.identifierValue });
      },
    });
  };

  const filtered = useMemo(
    () => entries.filter((e) => matchesSearch(e.identifierValue ?? "", query)),
    [entries, query],
  );
  const totalPages = Math.max(1, Math.ceil(filtered.length / PAGE_SIZE));
  const shownPage = Math.min(page, totalPages);
  const items = filtered.slice((shownPage - 1) * PAGE_SIZE, shownPage * PAGE_SIZE);

  const columns: TableColumnDef<SuppressionEntry>[] = [
    {
      key: "identifierType",
      label: "类型",
      render: (r) => {
        const t = identifierType(r.identifierType);
        return (
          <Chip size="sm" variant={t.variant} color={t.color}>
            {t.label}
          </Chip>
        );
      },
    },
    {
      key: "identifierValue",
      label: "标识",
      render: (r) => (
        <Tooltip
          content={
            <div className="text-xs">
              <div>范围:{r.scope || "—"}</div>
              <div>原因:{r.reason || "—"}</div>
            </div>
          }
        >
          <span className="font-mono text-xs">{r.identifierValue}</span>
        </Tooltip>
      ),
    },
    { key: "ts", label: "时间", render: (r) => <span className="text-xs text-default-500">{localTime(r.ts)}</span> },
  ];

  return (
    <PageFrame
      title="退订 / 合规"
      titleExtra={
        <Chip size="sm" color="success" variant="flat">
          合规红线:有门有钥匙
        </Chip>
      }
      description={DESCRIPTION}
    >
      {dialog}
      <AlertPair {...lifting.alerts.props} />
      {/* A failed load keeps the forms usable and shows the failure in the list's place. */}
      {list.isPending && !list.isError ? (
        <StateView state="loading" loadingLabel="加载抑制名单…" />
      ) : (
        <>
          <div className="grid gap-4 lg:grid-cols-2">
            <Card title="代客退订" icon={<UserMinus size={16} />}>
              <p className="mb-3 text-sm text-default-600">客服处理退订请求:填邮箱或手机即加入抑制名单。</p>
              <div className="flex flex-col gap-3">
                <Input
                  size="sm"
                  variant="bordered"
                  label="邮箱"
                  type="email"
                  value={email}
                  onValueChange={setEmail}
                  {...emailLimit.props}
                />
                <Input
                  size="sm"
                  variant="bordered"
                  label="手机"
                  value={phone}
                  onValueChange={setPhone}
                  {...phoneLimit.props}
                />
                <Input
                  size="sm"
                  variant="bordered"
                  label="原因(可选)"
                  value={reason}
                  onValueChange={setReason}
                  {...reasonLimit.props}
                />
                <div>
                  <Button
                    color="primary"
                    size="sm"
                    startContent={<ShieldOff size={14} />}
                    isDisabled={(!email.trim() && !phone.trim()) || optOutOver}
                    isLoading={optOut.busy}
                    onPress={() => {
                      lifting.reset();
                      void optOut.perform({ email, phone, reason });
                    }}
                  >
                    加入抑制名单
                  </Button>
                </div>
                <AlertPair {...optOut.alerts.props} />
              </div>
            </Card>
            <Card
              title="消费者自助退订"
              icon={<Code2 size={16} />}
              footer={
                <span>
                  把 <code className="font-mono">&lt;publishable_key&gt;</code> 换成本企业的可发布密钥。提交后 consent
                  翻 false 并写入抑制名单。
                </span>
              }
            >
              <p className="mb-3 text-sm text-default-600">
                把以下可嵌入代码贴到邮件/落地页(<code className="font-mono">pk</code>{" "}
                鉴权,消费者自助)。复制即用,无需手拼 HTTP。完整落地页随 E 域渲染。
              </p>
              {loopback ? (
                <Alert
                  color="warning"
                  className="mb-3"
                  title="当前 API 地址是本机回环地址"
                  description={`代码里的 ${apiBase} 只有这台电脑能打开:交给消费者之前,请先把它换成平台的公网地址。`}
                />
              ) : null}
              <div className="flex flex-col gap-3">
                <Snippet title="嵌入退订表单(iframe)" code={iframeSnippet(link)} />
                <Snippet title="退订按钮(链接)" code={buttonSnippet(link)} />
              </div>
            </Card>
          </div>
          <Card
            title={list.isError ? "抑制名单" : `抑制名单(${entries.length})`}
            icon={<ListX size={16} />}
            actions={
              <Button
                size="sm"
                variant="flat"
                startContent={<RefreshCw size={14} />}
                onPress={() => void list.refetch()}
              >
                刷新
              </Button>
            }
          >
            <DataTable
              ariaLabel="抑制名单"
              columns={columns}
              items={items}
              error={list.error ? errorText(list.error) : undefined}
              onRetry={() => void list.refetch()}
              rowKey={(r) => r.id}
              isCompact
              topContent={
                <Input
                  size="sm"
                  variant="bordered"
                  isClearable
                  aria-label="搜索标识"
                  placeholder="搜索标识(邮箱 / 手机)…"
                  startContent={<Search size={14} />}
                  value={query}
                  onValueChange={(v) => {
                    setQuery(v);
                    setPage(1);
                  }}
                  onClear={() => {
                    setQuery("");
                    setPage(1);
                  }}
                  className="max-w-sm"
                />
              }
              rowActions={[
                { key: "lift", label: "解除抑制", icon: <ShieldOff size={14} />, onAction: (r) => void lift(r) },
              ]}
              page={shownPage}
              totalPages={totalPages}
              onPageChange={setPage}
              emptyTitle={query.trim() ? "无匹配标识" : "名单为空"}
              emptyHint={
                query.trim()
                  ? "换个邮箱/手机关键词再试。"
                  : "尚无退订标识。代客退订或消费者自助退订后,标识级条目会列在这里。"
              }
            />
          </Card>
        </>
      )}
    </PageFrame>
  );
}
