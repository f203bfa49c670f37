import { Autocomplete, AutocompleteItem, Button, Chip, Spinner } from "@heroui/react";
import { ArrowRightLeft, Layers } from "lucide-react";
import { useEffect, useState } from "react";
import { listSkus, skuLabel, type Sku } from "../../../api/products";
import { listSerialItems, type SerialItem } from "../../../api/serialization";
import { AlertPair, DataTable, StatTile, StateView, errorText, formatTime, type TableColumnDef } from "../../../kit";
import { useGeneration } from "../shared/generation";
import type { PreviewTarget, TargetForm } from "./target";

export interface ProductTaskProps {
  onPreview: (target: PreviewTarget | null) => void;
  onAssignBatch: (target: TargetForm) => void;
  onRebindOne: () => void;
}

const ITEM_COLUMNS: TableColumnDef<SerialItem>[] = [
  { key: "serial", label: "序列号", render: (i) => <span className="font-mono text-xs">{i.serial}</span> },
  { key: "lot", label: "批号", render: (i) => i.lot || "—" },
  { key: "mfgDate", label: "生产日期", render: (i) => i.mfgDate || "—" },
  { key: "createdAt", label: "建档时间", render: (i) => formatTime(i.createdAt) },
];

export function ProductTask({ onPreview, onAssignBatch, onRebindOne }: ProductTaskProps) {
  const [skus, setSkus] = useState<Sku[] | null>(null);
  const [error, setError] = useState("");
  const [sku, setSku] = useState<Sku | null>(null);
  const [items, setItems] = useState<SerialItem[] | null>(null);
  const gen = useGeneration();

  useEffect(() => {
    listSkus().then(setSkus, (e) => {
      setSkus([]);
      setError(errorText(e));
    });
  }, []);

  const choose = async (s: Sku) => {
    setSku(s);
    setItems(null);
    onPreview({ type: "sku", label: s.skuName || s.productName || s.skuCode });
    const g = gen.begin();
    try {
      const list = await listSerialItems(s.id);
      if (gen.isCurrent(g)) setItems(list);
    } catch {
      if (gen.isCurrent(g)) setItems([]);
    }
  };

  if (skus === null) return <Spinner label="加载商品…" />;
  return (
    <div className="flex flex-col gap-4">
      <AlertPair error={error} onClose={() => setError("")} />
      {skus.length === 0 ? (
        <StateView state="empty" emptyTitle="还没有商品" emptyHint="先建商品再来按产品管理码。" />
      ) : (
        <>
          <Autocomplete
            label="搜索商品"
            placeholder="按商品名搜索…"
            selectedKey={sku?.id ?? null}
            onSelectionChange={(key) => {
              const s = skus.find((x) => x.id === key);
              if (s) void choose(s);
            }}
          >
            {skus.map((s) => (
              <AutocompleteItem key={s.id}>{skuLabel(s)}</AutocompleteItem>
            ))}
          </Autocomplete>
          {sku ? (
            <>
              <div className="grid grid-cols-1 gap-3 md:grid-cols-[200px_1fr]">
                <StatTile label="一物一码件数" value={items === null ? "…" : items.length} />
                <div className="flex flex-wrap items-center gap-2">
                  <Button
                    color="primary"
                    variant="flat"
                    startContent={<Layers size={14} />}
                    onPress={() =>
                      onAssignBatch({
                        resolutionType: "sku",
                        ref: sku.id,
                        url: "",
                        label: sku.skuName || sku.productName || sku.skuCode,
                      })
                    }
                  >
                    为此商品整批分配码
                  </Button>
                  <Button variant="flat" startContent={<ArrowRightLeft size={14} />} onPress={onRebindOne}>
                    改绑某个码
                  </Button>
                </div>
              </div>
              <section className="flex flex-col gap-2">
                <div className="flex items-center gap-2 text-sm font-semibold">
                  <span>该商品的一物一码件</span>
                  <Chip size="sm" variant="flat">
                    {items?.length ?? 0}
                  </Chip>
                </div>
                <DataTable
                  ariaLabel="该商品的一物一码件"
                  isCompact
                  columns={ITEM_COLUMNS}
                  items={items ?? []}
                  rowKey={(i) => i.id}
                  isLoading={items === null}
                  emptyTitle="还没有一物一码件"
                  emptyHint="用「一物一码导入」给这个商品批量建件并绑码。"
                />
                <p className="text-xs text-default-500">
                  说明:完整的"每个码当前绑到哪 / 激活状态"反查列表将在后续版本提供。当前可看件档案 + 跳转分配/改绑。
                </p>
              </section>
            </>
          ) : null}
        </>
      )}
    </div>
  );
}
