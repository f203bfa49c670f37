import { Button, Chip, Tab, Tabs, Tooltip } from "@heroui/react";
import { RefreshCw, ShieldCheck, Wrench } from "lucide-react";
import { useState } from "react";
import type { ApprovalFilter, ApprovalItem, RegisteredTool } from "../../api/agent";
import { AlertPair, Card, DataTable, EMPTY, errorText, formatTime, useConfirm, type TableColumnDef } from "../../kit";
import { argLabel, argValue, DESCRIPTION_TOOLTIP_LENGTH, sentence, statusChip, toolLabel } from "./approvals-logic";
import { useApprovals } from "./useApprovals";

const NOTE = "AI 助手的写操作(发码 / 绑定等)需人工确认后执行(ADR-016),全程审计。审批前请核对下方「将做什么」。";

function Operation({ item }: { item: ApprovalItem }) {
  const args = Object.entries(item.args ?? {});
  return (
    <div className="flex flex-col gap-1 py-1">
      <div className="flex items-center gap-2">
        <Chip size="sm" variant="flat" color="primary">
          {toolLabel(item.tool)}
        </Chip>
        <span className="font-mono text-xs text-default-500">{item.tool}</span>
      </div>
      <div className="text-sm font-medium">{sentence(item.tool, item.args ?? {})}</div>
      {args.length === 0 ? (
        <div className="text-xs text-default-400">无参数</div>
      ) : (
        <ul className="text-xs text-default-600">
          {args.map(([k, v]) => (
            <li key={k}>
              <span className="text-default-400">{argLabel(k)}:</span> <span className="font-mono">{argValue(v)}</span>
            </li>
          ))}
        </ul>
      )}
      {item.error ? <div className="text-xs text-danger">错误:{item.error}</div> : null}
    </div>
  );
}

function StatusChip({ status }: { status: string }) {
  const c = statusChip(status);
  return (
    <Chip size="sm" variant="flat" color={c.color}>
      {c.label}
    </Chip>
  );
}

export function ApprovalQueue() {
  const { status, setStatus, tools, approvals, approve, reject, canDecide } = useApprovals();
  const { confirm, dialog } = useConfirm();
  const [busyId, setBusyId] = useState<string | null>(null);
  const items = approvals.data ?? [];

  const decide = async (item: ApprovalItem, kind: "approve" | "reject") => {
    const what = sentence(item.tool, item.args ?? {});
    const answer =
      kind === "approve"
        ? await confirm({
            title: "批准并执行此写操作?",
            body: (
              <div className="flex flex-col gap-2 text-sm">
                <div className="font-medium">{what}</div>
                <div className="text-default-500">批准后将立即执行并全程审计(ADR-016),不可撤销。</div>
              </div>
            ),
            confirmText: "批准执行",
          })
        : await confirm({
            title: "驳回此写操作?",
            body: <div className="text-sm font-medium">{what}</div>,
            reasonRequired: true,
            reasonLabel: "驳回原因",
            confirmText: "确认驳回",
            tone: "danger",
          });
    if (!answer) return;
    if (kind === "reject" && !answer.reason) return;
    setBusyId(item.id);
    approve.alerts.clear();
    reject.alerts.clear();
    try {
      if (kind === "approve") await approve.perform({ id: item.id, sentence: what });
      else await reject.perform({ id: item.id, reason: answer.reason ?? "" });
    } finally {
      setBusyId(null);
    }
  };

  const operation: TableColumnDef<ApprovalItem> = {
    key: "tool",
    label: "操作",
    render: (r) => <Operation item={r} />,
  };
  const columns: TableColumnDef<ApprovalItem>[] =
    status === "pending"
      ? [
          operation,
          { key: "requestedBy", label: "请求者", render: (r) => r.requestedBy || "AI 助手" },
          { key: "createdAt", label: "请求时间", render: (r) => formatTime(r.createdAt) },
          {
            key: "actions",
            label: "处理",
            render: (r) => (
              <div className="flex gap-2">
                <Button
                  size="sm"
                  color="primary"
                  isDisabled={!canDecide || (busyId !== null && busyId !== r.id)}
                  isLoading={busyId === r.id && approve.busy}
                  onPress={() => void decide(r, "approve")}
                >
                  批准并执行
                </Button>
                <Button
                  size="sm"
                  color="danger"
                  variant="flat"
                  isDisabled={!canDecide || (busyId !== null && busyId !== r.id)}
                  isLoading={busyId === r.id && reject.busy}
                  onPress={() => void decide(r, "reject")}
                >
                  驳回
                </Button>
              </div>
            ),
          },
        ]
      : [
          operation,
          { key: "status", label: "结果", render: (r) => <StatusChip status={r.status} /> },
          { key: "approvedBy", label: "处理人", render: (r) => r.approvedBy || EMPTY },
          { key: "decidedAt", label: "处理时间", render: (r) => (r.decidedAt ? formatTime(r.decidedAt) : EMPTY) },
        ];

  const toolColumns: TableColumnDef<RegisteredTool>[] = [
    { key: "name", label: "工具", render: (t) => <span className="font-mono text-xs">{t.name}</span> },
    {
      key: "description",
      label: "说明",
      render: (t) => {
        const d = t.description ?? "";
        if (!d) return EMPTY;
        const line = <span className="block max-w-xs truncate">{d}</span>;
        return d.length > DESCRIPTION_TOOLTIP_LENGTH ? <Tooltip content={d}>{line}</Tooltip> : line;
      },
    },
    { key: "scope", label: "权限", render: (t) => <span className="font-mono text-xs">{t.scope || EMPTY}</span> },
    {
      key: "write",
      label: "类别",
      render: (t) =>
        t.write ? (
          <Chip size="sm" color="warning" variant="flat">
            写(需审批)
          </Chip>
        ) : (
          <Chip size="sm" variant="flat">
            只读
          </Chip>
        ),
    },
  ];

  return (
    <div className="flex flex-col gap-6">
      {dialog}
      <AlertPair {...approve.alerts.props} />
      <AlertPair {...reject.alerts.props} />
      {approvals.error ? <AlertPair error={errorText(approvals.error)} /> : null}
      {tools.error ? <AlertPair error={errorText(tools.error)} /> : null}
      <Card
        title={`写操作审批队列(${items.length})`}
        icon={<ShieldCheck size={16} />}
        accent
        actions={
          <Button
            size="sm"
            variant="flat"
            startContent={<RefreshCw size={14} />}
            onPress={() => void approvals.refetch()}
          >
            刷新
          </Button>
        }
      >
        <p className="mb-3 text-sm text-default-600">{NOTE}</p>
        {!canDecide ? (
          <p className="mb-3 text-xs text-warning-600">仅可查看:批准或驳回需要 quorin:agent:approve 权限。</p>
        ) : null}
        <Tabs
          aria-label="审批状态"
          size="sm"
          selectedKey={status}
          onSelectionChange={(k) => setStatus(String(k) as ApprovalFilter)}
        >
          <Tab key="pending" title="待审批" />
          <Tab key="approved" title="已通过" />
          <Tab key="rejected" title="已驳回" />
        </Tabs>
        <DataTable
          ariaLabel="写操作审批队列"
          columns={columns}
          items={items}
          rowKey={(r) => r.id}
          isLoading={approvals.isPending && !approvals.error}
          isCompact
          emptyTitle={status === "pending" ? "暂无待审批操作" : "暂无记录"}
          emptyHint={status === "pending" ? "AI 助手发起写操作后会出现在这里等待人工确认。" : undefined}
        />
      </Card>
      <Card title={`已注册工具(${tools.data?.length ?? 0})`} icon={<Wrench size={16} />}>
        <DataTable
          ariaLabel="已注册工具"
          columns={toolColumns}
          items={tools.data ?? []}
          rowKey={(t) => t.name}
          isLoading={tools.isPending && !tools.error}
          isCompact
          emptyTitle="暂无工具"
        />
      </Card>
    </div>
  );
}
