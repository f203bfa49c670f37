import { Autocomplete, AutocompleteItem, Button, Chip } from "@heroui/react";
import { ArrowRightLeft, Layers } from "lucide-react";
import { useState } from "react";
import { skuLabel, type Sku } from "../../../api/products";
import { DataTable, QueryView, StatTile, tableQuery } from "../../../kit";
import { ITEM_COLUMNS } from "./columns";
import type { PreviewTarget, TargetForm } from "./target";
import { useSerialItems, useSkus } from "./useBinding";

export interface ProductTaskProps {
  onPreview: (target: PreviewTarget | null) => void;
  onAssignBatch: (target: TargetForm) => void;
  onRebindOne: () => void;
}

const skuName = (s: Sku) => s.skuName || s.productName || s.skuCode;

export function ProductTask(props: ProductTaskProps) {
  const skus = useSkus();
  return (
    <QueryView
      query={skus}
      loadingLabel="加载商品…"
      isEmpty={(list) => list.length === 0}
      emptyTitle="还没有商品"
      emptyHint="先建商品再来按产品管理码。"
    >
      {(list) => <ProductView skus={list} {...props} />}
    </QueryView>
  );
}

function ProductView({ skus, onPreview, onAssignBatch, onRebindOne }: ProductTaskProps & { skus: Sku[] }) {
  const [sku, setSku] = useState<Sku | null>(null);
  const items = useSerialItems(sku?.id ?? "");

  const choose = (s: Sku) => {
    setSku(s);
    onPreview({ type: "sku", label: skuName(s) });
  };

  return (
    <div className="flex flex-col gap-4">
      <Autocomplete
        label="搜索商品"
        placeholder="按商品名搜索…"
        selectedKey={sku?.id ?? null}
        onSelectionChange={(key) => {
          const s = skus.find((x) => x.id === key);
          if (s) choose(s);
        }}
      >
        {skus.map((s) => (
          <AutocompleteItem key={s.id}>{skuLabel(s)}</AutocompleteItem>
        ))}
      </Autocomplete>
      {sku ? (
        <>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-[200px_1fr]">
            <StatTile label="一物一码件数" value={items.data ? items.data.length : items.isError ? "—" : "…"} />
            <div className="flex flex-wrap items-center gap-2">
              <Button
                color="primary"
                variant="flat"
                startContent={<Layers size={14} />}
                onPress={() => onAssignBatch({ resolutionType: "sku", ref: sku.id, url: "", label: skuName(sku) })}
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
              {items.data ? (
                <Chip size="sm" variant="flat">
                  {items.data.length}
                </Chip>
              ) : null}
            </div>
            <DataTable
              ariaLabel="该商品的一物一码件"
              isCompact
              columns={ITEM_COLUMNS}
              {...tableQuery(items)}
              rowKey={(i) => i.id}
              emptyTitle="还没有一物一码件"
              emptyHint="用「一物一码导入」给这个商品批量建件并绑码。"
            />
            <p className="text-xs text-default-500">
              说明:完整的"每个码当前绑到哪 / 激活状态"反查列表将在后续版本提供。当前可看件档案 + 跳转分配/改绑。
            </p>
          </section>
        </>
      ) : null}
    </div>
  );
}
