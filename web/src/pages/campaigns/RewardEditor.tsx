import { Button, Chip, Input, Select, SelectItem } from "@heroui/react";
import { Plus, Trash2 } from "lucide-react";
import type { LotteryPrize, Reward } from "@/api/campaigns";
import { CASHBACK_MODES, CURRENCIES, DISCOUNT_TYPES, amountOf, lotteryShares, winRateOf } from "./campaign-logic";
import { NumberField } from "./NumberField";

const zeroIfEmpty = (t: string) => amountOf(t);

function CurrencySelect({ value, onChange }: { value: string; onChange: (c: string) => void }) {
  return (
    <Select
      variant="bordered"
      size="sm"
      label="币种"
      selectedKeys={[value]}
      disallowEmptySelection
      onSelectionChange={(keys) => onChange(String(Array.from(keys)[0] ?? value))}
    >
      {CURRENCIES.map((c) => (
        <SelectItem key={c}>{c}</SelectItem>
      ))}
    </Select>
  );
}

function Prizes({ prizes, onChange }: { prizes: LotteryPrize[]; onChange: (p: LotteryPrize[]) => void }) {
  const shares = lotteryShares(prizes);
  const set = (i: number, patch: Partial<LotteryPrize>) =>
    onChange(prizes.map((p, k) => (k === i ? { ...p, ...patch } : p)));
  return (
    <div className="flex flex-col gap-2">
      <div className="text-sm text-foreground">奖品池(按权重分配中奖名额)</div>
      {prizes.map((p, i) => (
        <div key={i} className="flex items-center gap-2">
          <Input
            variant="bordered"
            size="sm"
            aria-label={`奖品 ${i + 1} 名称`}
            placeholder="奖品名称"
            value={p.name}
            onValueChange={(name) => set(i, { name })}
          />
          <NumberField
            variant="bordered"
            size="sm"
            className="w-28"
            aria-label={`奖品 ${i + 1} 权重`}
            placeholder="权重"
            value={p.weight}
            parse={zeroIfEmpty}
            onChange={(w) => set(i, { weight: w === "" ? 0 : w })}
          />
          <Chip size="sm" variant="flat">{`${shares[i] ?? 0}%`}</Chip>
          <Button
            isIconOnly
            size="sm"
            variant="light"
            aria-label="删除奖品"
            onPress={() => onChange(prizes.filter((_, k) => k !== i))}
          >
            <Trash2 size={14} />
          </Button>
        </div>
      ))}
      <div>
        <Button
          size="sm"
          variant="flat"
          startContent={<Plus size={14} />}
          onPress={() => onChange([...prizes, { name: "", weight: 1 }])}
        >
          添加奖品
        </Button>
      </div>
    </div>
  );
}

/** The reward of the campaign's type; number fields read empty as 0. */
export function RewardEditor({ reward, onChange }: { reward: Reward; onChange: (r: Reward) => void }) {
  switch (reward.kind) {
    case "coupon": {
      const percent = reward.discountType === "percent";
      return (
        <div className="grid grid-cols-2 gap-3">
          <Select
            variant="bordered"
            size="sm"
            label="优惠方式"
            selectedKeys={[reward.discountType]}
            disallowEmptySelection
            onSelectionChange={(keys) =>
              onChange({ ...reward, discountType: String(Array.from(keys)[0]) as typeof reward.discountType })
            }
          >
            {DISCOUNT_TYPES.map((d) => (
              <SelectItem key={d.key}>{d.label}</SelectItem>
            ))}
          </Select>
          <NumberField
            variant="bordered"
            size="sm"
            label={percent ? "折扣力度(%)" : "优惠金额"}
            endContent={<span className="text-xs text-default-500">{percent ? "%" : reward.currency}</span>}
            value={reward.value}
            parse={zeroIfEmpty}
            onChange={(v) => onChange({ ...reward, value: v === "" ? 0 : v })}
          />
          {percent ? null : (
            <CurrencySelect value={reward.currency} onChange={(currency) => onChange({ ...reward, currency })} />
          )}
          <NumberField
            variant="bordered"
            size="sm"
            label="使用门槛(满多少可用,0=无门槛)"
            value={reward.threshold}
            parse={zeroIfEmpty}
            onChange={(v) => onChange({ ...reward, threshold: v === "" ? 0 : v })}
          />
        </div>
      );
    }
    case "cashback": {
      const percent = reward.mode === "percent";
      return (
        <div className="grid grid-cols-2 gap-3">
          <Select
            variant="bordered"
            size="sm"
            label="返现方式"
            selectedKeys={[reward.mode]}
            disallowEmptySelection
            onSelectionChange={(keys) =>
              onChange({ ...reward, mode: String(Array.from(keys)[0]) as typeof reward.mode })
            }
          >
            {CASHBACK_MODES.map((m) => (
              <SelectItem key={m.key}>{m.label}</SelectItem>
            ))}
          </Select>
          <NumberField
            variant="bordered"
            size="sm"
            label={percent ? "返现比例(%)" : "返现金额"}
            endContent={<span className="text-xs text-default-500">{percent ? "%" : reward.currency}</span>}
            value={reward.value}
            parse={zeroIfEmpty}
            onChange={(v) => onChange({ ...reward, value: v === "" ? 0 : v })}
          />
          {percent ? null : (
            <CurrencySelect value={reward.currency} onChange={(currency) => onChange({ ...reward, currency })} />
          )}
        </div>
      );
    }
    case "gift":
      return (
        <div className="grid grid-cols-2 gap-3">
          <Input
            variant="bordered"
            size="sm"
            label="赠品名称"
            placeholder="如:品牌帆布袋"
            value={reward.name}
            onValueChange={(name) => onChange({ ...reward, name })}
          />
          <Input
            variant="bordered"
            size="sm"
            label="SKU(可选)"
            value={reward.sku ?? ""}
            onValueChange={(sku) => onChange({ ...reward, sku })}
          />
        </div>
      );
    case "lottery":
      return (
        <div className="flex flex-col gap-3">
          <NumberField
            variant="bordered"
            size="sm"
            label="整体中奖率(0~1)"
            description="如 0.1 = 10% 的扫码会中奖"
            step="0.01"
            value={reward.winRate}
            parse={winRateOf}
            onChange={(v) => onChange({ ...reward, winRate: v === "" ? 0 : v })}
          />
          <Prizes prizes={reward.prizes} onChange={(prizes) => onChange({ ...reward, prizes })} />
        </div>
      );
  }
}
