import { Button, Chip, Input, Switch, Tooltip } from "@heroui/react";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import type { EarnAction } from "@/api/loyalty";
import { AlertPair, DataTable, tableQuery, useConfirm, type TableColumnDef } from "@/kit";
import { wholeOr } from "./loyalty-logic";
import { useEarnActions } from "./useLoyalty";

export function EarnTab() {
  const { list, alerts, configure, flip, remove } = useEarnActions();
  const [action, setAction] = useState("scan");
  const [points, setPoints] = useState("10");
  const { confirm, dialog } = useConfirm();

  const save = () => {
    const key = action.trim();
    if (key) void configure.perform({ action: key, points: wholeOr(points, 0) });
  };
  const del = async (row: EarnAction) => {
    const ok = await confirm({
      title: "删除赚分动作",
      body: `删除后该动作不再给消费者赚分。确认删除 ${row.action}?`,
      confirmText: "删除",
      tone: "danger",
    });
    if (ok) await remove.perform(row);
  };

  const columns: TableColumnDef<EarnAction>[] = [
    { key: "action", label: "动作", render: (r) => <span className="font-mono text-xs">{r.action}</span> },
    {
      key: "points",
      label: "积分",
      align: "end",
      render: (r) => (
        <Chip size="sm" variant="flat" color="primary">
          +{r.points} 分
        </Chip>
      ),
    },
    {
      key: "enabled",
      label: "状态",
      render: (r) => (
        <Tooltip content={r.enabled ? "启用中(点击停用)" : "已停用(点击启用)"}>
          <div className="inline-flex items-center gap-2">
            {/* The reading sits beside the switch, so its name stays the row's own. */}
            <Switch
              size="sm"
              isSelected={r.enabled}
              aria-label={`${r.action} ${r.enabled ? "启用" : "停用"}`}
              onValueChange={() => void flip.perform(r)}
            />
            <span className="text-xs">{r.enabled ? "启用" : "停用"}</span>
          </div>
        </Tooltip>
      ),
    },
  ];

  return (
    <div className="flex flex-col gap-3">
      {dialog}
      <AlertPair {...alerts.props} />
      <div className="flex flex-wrap items-end gap-2">
        <Input
          size="sm"
          label="动作 key(如 scan/receipt/review)"
          className="max-w-xs"
          value={action}
          onValueChange={setAction}
        />
        <Input
          size="sm"
          type="number"
          min={0}
          label="积分"
          className="max-w-[8rem]"
          value={points}
          onValueChange={setPoints}
        />
        <Button
          size="sm"
          color="primary"
          startContent={<Plus size={14} />}
          isDisabled={!action.trim()}
          isLoading={configure.busy}
          onPress={save}
        >
          配置
        </Button>
      </div>
      <DataTable
        ariaLabel="赚分动作"
        isCompact
        columns={columns}
        {...tableQuery(list)}
        rowKey={(r) => r.action}
        rowActions={[
          {
            key: "edit",
            label: "改积分",
            icon: <Pencil size={14} />,
            onAction: (r) => {
              setAction(r.action);
              setPoints(String(r.points));
            },
          },
          { key: "delete", label: "删除", tone: "danger", icon: <Trash2 size={14} />, onAction: (r) => void del(r) },
        ]}
        emptyTitle="还没有赚分动作"
        emptyHint="配置一个动作(如扫码/晒单/评价)给消费者赚分。"
      />
    </div>
  );
}
