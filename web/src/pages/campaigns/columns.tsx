import { Button, Chip } from "@heroui/react";
import type { Campaign } from "@/api/campaigns";
import type { TableColumnDef } from "@/kit";
import { primaryAction, rewardSummary, statusDisplay, typeLabel } from "./campaign-logic";

const ACTION_LABEL = { activate: "上线", approve: "审批通过", pause: "暂停" } as const;

export function campaignColumns(onPrimary: (c: Campaign) => void, busy: boolean): TableColumnDef<Campaign>[] {
  return [
    { key: "name", label: "名称" },
    {
      key: "type",
      label: "类型",
      render: (c) => (
        <Chip size="sm" variant="flat">
          {typeLabel(c.type)}
        </Chip>
      ),
    },
    {
      key: "status",
      label: "状态",
      render: (c) => {
        const s = statusDisplay(c.status);
        return (
          <Chip
            size="sm"
            variant="flat"
            color={s.color}
            className={s.color === "danger" ? "text-danger-700" : undefined}
          >
            {s.label}
          </Chip>
        );
      },
    },
    { key: "reward", label: "奖励摘要", render: (c) => <span className="text-xs">{rewardSummary(c.reward)}</span> },
    {
      key: "primary",
      label: <span className="sr-only">操作</span>,
      render: (c) => {
        const action = primaryAction(c.status);
        if (!action) return <span className="text-default-500">—</span>;
        return (
          <Button
            size="sm"
            variant="flat"
            color={action === "pause" ? "default" : "primary"}
            isDisabled={busy}
            aria-label={`${ACTION_LABEL[action]}「${c.name}」`}
            onPress={() => onPrimary(c)}
          >
            {ACTION_LABEL[action]}
          </Button>
        );
      },
    },
  ];
}
