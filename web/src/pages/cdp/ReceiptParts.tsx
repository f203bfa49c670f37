import { Button, Chip, CircularProgress, Progress } from "@heroui/react";
import type { Receipt } from "@/api/receipts";
import { receiptStatus, riskColor } from "./receipt-logic";

export function StatusChip({ status }: { status: string }) {
  const s = receiptStatus(status);
  return (
    <Chip size="sm" variant="flat" color={s.color} className={s.color === "danger" ? "text-danger-700" : undefined}>
      {s.label}
    </Chip>
  );
}

export function RiskGauge({ score }: { score: number | undefined }) {
  if (typeof score !== "number") return <span className="text-default-500">—</span>;
  return (
    <CircularProgress
      size="sm"
      value={score}
      color={riskColor(score) === "default" ? "default" : (riskColor(score) as "danger" | "warning" | "success")}
      showValueLabel
      formatOptions={{ style: "decimal" }}
      aria-label={`风险分 ${score}`}
    />
  );
}

export function RiskBar({ score }: { score: number | undefined }) {
  const color = riskColor(score);
  return (
    <div className="flex flex-col gap-1">
      <div className="flex justify-between text-xs text-default-600">
        <span>反欺诈风险分</span>
        <span>{typeof score === "number" ? `${score}/100` : "—"}</span>
      </div>
      <Progress
        size="sm"
        aria-label="反欺诈风险分"
        value={score ?? 0}
        color={color === "default" ? "default" : (color as "danger" | "warning" | "success")}
      />
    </div>
  );
}

/** "通过(发奖+回灌)" and "驳回" while the receipt awaits review; else what was decided. */
export function DecisionButtons({
  receipt,
  onDecide,
  busy,
  compact,
}: {
  receipt: Receipt;
  onDecide: (r: Receipt, d: "approve" | "reject") => void;
  busy?: boolean;
  compact?: boolean;
}) {
  if (receipt.status !== "review") {
    return (
      <Chip size="sm" variant="bordered">
        {`已裁决:${receiptStatus(receipt.status).label}`}
      </Chip>
    );
  }
  return (
    <div className="flex gap-2">
      <Button
        size="sm"
        color="success"
        variant="bordered"
        isDisabled={busy}
        onPress={() => onDecide(receipt, "approve")}
      >
        {compact ? "通过" : "通过(发奖+回灌)"}
      </Button>
      <Button size="sm" color="danger" variant="bordered" isDisabled={busy} onPress={() => onDecide(receipt, "reject")}>
        驳回
      </Button>
    </div>
  );
}
