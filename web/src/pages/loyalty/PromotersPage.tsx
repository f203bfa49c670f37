import {
  Button,
  Chip,
  Dropdown,
  DropdownItem,
  DropdownMenu,
  DropdownTrigger,
  Input,
  Listbox,
  ListboxItem,
} from "@heroui/react";
import { Ellipsis, QrCode, RefreshCw, UserPlus, Users, Wallet } from "lucide-react";
import { useState } from "react";
import type { Commission, Promoter } from "@/api/promoters";
import {
  AlertPair,
  Card,
  CopySnippet,
  DataTable,
  PageFrame,
  StatTile,
  StateView,
  errorText,
  tableQuery,
  useAlertPair,
  useConfirm,
  type TableColumnDef,
} from "@/kit";
import { commissionStatus, promoterStatus, settlementsFor, type Settlement } from "./loyalty-logic";
import { useIssueCode, usePromoterActions, usePromoterData } from "./usePromoters";

const DESCRIPTION = "注册导购 → 发专属码 → 带单记佣 → 佣金结算(核准/支付/驳回)。I 域 M11。";

export default function PromotersPage() {
  const alerts = useAlertPair();
  const [name, setName] = useState("");
  const [chosen, setChosen] = useState<string | null>(null);
  const [code, setCode] = useState("");
  const { promoters, commissions, summary } = usePromoterData(chosen);
  const actions = usePromoterActions(alerts, {
    registered: () => setName(""),
    deleted: (id) => {
      if (id === chosen) {
        setChosen(null);
        setCode("");
      }
    },
  });
  const issueCode = useIssueCode(alerts, setCode);
  const { confirm, dialog } = useConfirm();

  // The first load reads promoters and commissions together.
  const loading = (promoters.isPending && !promoters.isError) || (commissions.isPending && !commissions.isError);
  if (loading) return <StateView state="loading" loadingLabel="加载导购…" />;

  const list = promoters.data ?? [];
  const current = list.find((p) => p.id === chosen);
  const register = () => {
    const n = name.trim();
    if (n) void actions.register.perform(n);
  };
  const choose = (id: string | null) => {
    setChosen(id);
    setCode("");
  };
  const flip = async (p: Promoter) => {
    if (p.status === "active") {
      const ok = await confirm({
        title: "停用导购?",
        body: `导购 ${p.name} 停用后将无法再带单与发专属码,可随时重新启用。`,
        confirmText: "停用",
        tone: "danger",
      });
      if (!ok) return;
    }
    await actions.setStatus.perform(p);
  };
  const remove = async (p: Promoter) => {
    const ok = await confirm({
      title: "删除导购?",
      body: `导购 ${p.name} 将被删除,其历史带单与佣金记录仍保留。此操作不可撤销。`,
      confirmText: "删除",
      tone: "danger",
    });
    if (ok) await actions.remove.perform(p);
  };
  const reject = async (row: Commission) => {
    const ok = await confirm({
      title: "驳回佣金?",
      body: `订单 ${row.orderRef} 的佣金 ${row.amount} 将被驳回,不再结算。`,
      confirmText: "驳回",
      tone: "danger",
    });
    if (ok) await actions.settle.perform({ row, to: "rejected" });
  };

  const s = summary.data;
  const by = (k: "pending" | "approved" | "paid" | "rejected") => (s ? String(s.byStatus[k] ?? 0) : "—");

  const columns: TableColumnDef<Commission>[] = [
    { key: "orderRef", label: "订单", render: (r) => <span className="font-mono text-xs">{r.orderRef}</span> },
    { key: "amount", label: "金额", align: "end", render: (r) => <span className="tabular-nums">{r.amount}</span> },
    {
      key: "status",
      label: "状态",
      render: (r) => {
        const d = commissionStatus(r.status);
        return (
          <Chip size="sm" variant="flat" color={d.color}>
            {d.label}
          </Chip>
        );
      },
    },
  ];
  const notOffered = (r: Commission, step: Settlement) => !settlementsFor(r.status).includes(step);

  return (
    <PageFrame title="渠道导购" description={DESCRIPTION}>
      {dialog}
      <AlertPair {...alerts.props} />
      <div className="grid gap-4 lg:grid-cols-5">
        <div className="lg:col-span-2">
          <Card title={`导购(${list.length})`} icon={<Users size={16} />} accent>
            <div className="mb-3 flex items-end gap-2">
              <Input
                size="sm"
                label="导购名"
                value={name}
                onValueChange={setName}
                onKeyDown={(e) => {
                  if (e.key === "Enter") register();
                }}
              />
              <Button
                size="sm"
                color="primary"
                startContent={<UserPlus size={14} />}
                isDisabled={!name.trim()}
                isLoading={actions.register.busy}
                onPress={register}
              >
                注册
              </Button>
            </div>
            {promoters.isError ? (
              <StateView
                state="error"
                errorMessage={errorText(promoters.error)}
                onRetry={() => void promoters.refetch()}
              />
            ) : list.length === 0 ? (
              <StateView state="empty" emptyTitle="还没有导购" emptyHint="注册第一个导购,给他发专属码开始带单。" />
            ) : (
              <div className="max-h-[320px] overflow-y-auto">
                <Listbox
                  aria-label="导购列表"
                  selectionMode="single"
                  selectedKeys={chosen ? [chosen] : []}
                  onSelectionChange={(keys) => {
                    const key = Array.from(keys)[0];
                    choose(typeof key === "string" ? key : null);
                  }}
                >
                  {list.map((p) => {
                    const st = promoterStatus(p.status);
                    return (
                      <ListboxItem
                        key={p.id}
                        textValue={p.name}
                        endContent={
                          <div className="flex items-center gap-1">
                            <Chip size="sm" variant="flat" color={st.color}>
                              {st.label}
                            </Chip>
                            <Dropdown placement="bottom-end">
                              <DropdownTrigger>
                                <Button isIconOnly size="sm" variant="light" aria-label="导购操作">
                                  <Ellipsis size={14} />
                                </Button>
                              </DropdownTrigger>
                              <DropdownMenu
                                aria-label={`导购操作 ${p.name}`}
                                onAction={(key) => void (key === "delete" ? remove(p) : flip(p))}
                              >
                                <DropdownItem key="status">{p.status === "active" ? "停用" : "启用"}</DropdownItem>
                                <DropdownItem key="delete" className="text-danger" color="danger">
                                  删除
                                </DropdownItem>
                              </DropdownMenu>
                            </Dropdown>
                          </div>
                        }
                      >
                        <div className="flex flex-col">
                          <span>{p.name}</span>
                          <span className="font-mono text-[11px] text-default-400">{p.id}</span>
                        </div>
                      </ListboxItem>
                    );
                  })}
                </Listbox>
              </div>
            )}
          </Card>
        </div>
        <div className="lg:col-span-3">
          <Card title={current ? `${current.name} · 带单与佣金汇总` : "导购汇总"} icon={<Wallet size={16} />}>
            {current ? (
              <div className="flex flex-col gap-4">
                {summary.isError ? (
                  <StateView
                    state="error"
                    errorMessage={errorText(summary.error)}
                    onRetry={() => void summary.refetch()}
                  />
                ) : (
                  <div className="grid grid-cols-2 gap-4 md:grid-cols-5">
                    <StatTile label="总佣金" value={s ? String(s.total) : "—"} tone="primary" />
                    <StatTile label="待结算" value={by("pending")} />
                    <StatTile label="已核准" value={by("approved")} tone="primary" />
                    <StatTile label="已支付" value={by("paid")} tone="success" />
                    <StatTile label="已驳回" value={by("rejected")} tone="danger" />
                  </div>
                )}
                <div className="flex flex-wrap items-center gap-3">
                  <Button
                    size="sm"
                    variant="flat"
                    color="primary"
                    startContent={<QrCode size={14} />}
                    isLoading={issueCode.busy}
                    onPress={() => void issueCode.perform(current.id)}
                  >
                    发专属码
                  </Button>
                  {code ? <CopySnippet value={code} copyLabel="复制专属码" /> : null}
                </div>
              </div>
            ) : list.length === 0 ? (
              <StateView
                state="empty"
                emptyTitle="先注册一个导购"
                emptyHint="注册导购后,这里显示其带单与佣金汇总,下方表格集中处理全部佣金结算。"
              />
            ) : (
              <StateView
                state="empty"
                emptyTitle="选择左侧导购查看汇总"
                emptyHint="点击左侧任一导购,查看其总佣金/待结算/已核准/已支付/已驳回,并可发专属码。"
              />
            )}
          </Card>
        </div>
      </div>
      <Card
        title={commissions.data ? `佣金结算(${commissions.data.length})` : "佣金结算"}
        icon={<Wallet size={16} />}
        actions={
          <Button
            size="sm"
            variant="flat"
            startContent={<RefreshCw size={14} />}
            onPress={() => {
              void promoters.refetch();
              void commissions.refetch();
            }}
          >
            刷新
          </Button>
        }
      >
        <DataTable
          ariaLabel="佣金结算"
          isCompact
          columns={columns}
          {...tableQuery(commissions)}
          rowKey={(r) => r.id}
          rowActions={[
            {
              key: "approve",
              label: "核准",
              isDisabled: (r) => notOffered(r, "approved"),
              onAction: (r) => void actions.settle.perform({ row: r, to: "approved" }),
            },
            {
              key: "pay",
              label: "支付",
              isDisabled: (r) => notOffered(r, "paid"),
              onAction: (r) => void actions.settle.perform({ row: r, to: "paid" }),
            },
            {
              key: "reject",
              label: "驳回",
              tone: "danger",
              isDisabled: (r) => notOffered(r, "rejected"),
              onAction: (r) => void reject(r),
            },
          ]}
          emptyTitle="暂无佣金记录"
          emptyHint="导购带单成交后,佣金记录会出现在这里待结算。"
        />
      </Card>
    </PageFrame>
  );
}
