import { Button, Chip, Input } from "@heroui/react";
import { CreditCard, Layers, Search, Send, Trash2 } from "lucide-react";
import { useState } from "react";
import { AlertPair, DataTable, OneTimeValueDialog, useConfirm, type TableColumnDef } from "@/kit";
import { giftCardColor, maskCode, wholeOr, type CardRow } from "./loyalty-logic";
import { useGiftCards } from "./useLoyalty";

const SOURCE_COLOR = { 发卡: "primary", 批量: "secondary", 查询: "default" } as const;

export function GiftCardTab() {
  const cards = useGiftCards();
  const [balance, setBalance] = useState("5000");
  const [currency, setCurrency] = useState("");
  const [owner, setOwner] = useState("");
  const [count, setCount] = useState("10");
  const [lookup, setLookup] = useState("");
  const { confirm, dialog } = useConfirm();

  const fields = () => ({
    balance: wholeOr(balance, 1),
    currency: currency.trim() || undefined,
    ownerProfile: owner.trim() || undefined,
  });
  const find = async () => {
    if ((await cards.lookUp.perform(lookup)) !== undefined) setLookup("");
  };
  const voidCard = async (row: CardRow) => {
    const ok = await confirm({
      title: "作废礼品卡",
      body: `作废后该卡余额清零、不可再使用,且不可恢复。确认作废 ${maskCode(row.code)}?`,
      confirmText: "作废",
      tone: "danger",
    });
    if (ok) await cards.voiding.perform(row);
  };

  const columns: TableColumnDef<CardRow>[] = [
    { key: "code", label: "卡号", render: (r) => <span className="font-mono text-xs">{maskCode(r.code)}</span> },
    {
      key: "balance",
      label: "余额",
      render: (r) => (r.balance !== undefined ? `${r.balance} 分${r.currency ? ` (${r.currency})` : ""}` : "—"),
    },
    {
      key: "status",
      label: "状态",
      render: (r) =>
        r.status ? (
          <Chip size="sm" variant="flat" color={giftCardColor(r.status)}>
            {r.status}
          </Chip>
        ) : (
          "—"
        ),
    },
    {
      key: "__src",
      label: "来源",
      render: (r) => (
        <Chip size="sm" variant="dot" color={SOURCE_COLOR[r.__src]}>
          {r.__src}
        </Chip>
      ),
    },
  ];

  return (
    <div className="flex flex-col gap-3">
      {dialog}
      <OneTimeValueDialog
        isOpen={!!cards.reveal}
        value={cards.reveal?.value ?? ""}
        label={cards.reveal?.label}
        hint="卡号即余额凭证:关闭后列表只显示末四位,请先复制并妥善交付。"
        onClose={cards.closeReveal}
      />
      <AlertPair {...cards.alerts.props} />
      <div className="flex flex-wrap items-end gap-2">
        <Input
          size="sm"
          type="number"
          min={1}
          label="面额(分)"
          className="max-w-[9rem]"
          value={balance}
          onValueChange={setBalance}
        />
        <Input
          size="sm"
          label="币种(可选)"
          placeholder="如 USD"
          className="max-w-[8rem]"
          value={currency}
          onValueChange={setCurrency}
        />
        <Input
          size="sm"
          label="绑定 owner profileId(可选)"
          className="max-w-xs"
          value={owner}
          onValueChange={setOwner}
        />
        <Button
          size="sm"
          color="primary"
          startContent={<CreditCard size={14} />}
          isLoading={cards.issue.busy}
          onPress={() => void cards.issue.perform(fields())}
        >
          发卡
        </Button>
      </div>
      <div className="flex flex-wrap items-end gap-2">
        <Input
          size="sm"
          type="number"
          min={1}
          label="批量数量"
          className="max-w-[9rem]"
          value={count}
          onValueChange={setCount}
        />
        <span className="pb-2 text-xs text-default-500">复用上方 面额 / 币种 / owner</span>
        <Button
          size="sm"
          variant="flat"
          color="primary"
          startContent={<Layers size={14} />}
          isLoading={cards.batch.busy}
          onPress={() => void cards.batch.perform({ ...fields(), count: wholeOr(count, 1) })}
        >
          批量发卡
        </Button>
      </div>
      <div className="flex flex-wrap items-end gap-2">
        <Input
          size="sm"
          label="按卡号查"
          className="max-w-xs font-mono"
          autoComplete="off"
          value={lookup}
          onValueChange={setLookup}
          onKeyDown={(e) => {
            if (e.key === "Enter" && lookup.trim()) void find();
          }}
        />
        <Button
          size="sm"
          variant="flat"
          startContent={<Search size={14} />}
          isDisabled={!lookup.trim()}
          isLoading={cards.lookUp.busy}
          onPress={() => void find()}
        >
          查询
        </Button>
      </div>
      <DataTable
        ariaLabel="礼品卡记录"
        isCompact
        columns={columns}
        items={cards.rows}
        rowKey={(r) => r.rowId}
        rowActions={[
          { key: "deliver", label: "送达", icon: <Send size={14} />, onAction: (r) => void cards.deliver.perform(r) },
          { key: "void", label: "作废", tone: "danger", icon: <Trash2 size={14} />, onAction: (r) => void voidCard(r) },
        ]}
        emptyTitle="还没有礼品卡记录"
        emptyHint="发卡 / 批量发卡或按卡号查询,结果会列在这里。"
      />
    </div>
  );
}
