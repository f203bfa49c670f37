import { Alert, Button, Chip, Input } from "@heroui/react";
import { useState } from "react";
import { useNavigate } from "react-router";
import type { Product } from "../../api/products";
import { AlertPair, Card, DataTable, StateView, errorText, tableQuery, useConfirm } from "../../kit";
import { ITEM_COLUMNS, productColumns } from "./columns";
import { renamedTitle } from "./packing";
import { RenameDialog } from "./RenameDialog";
import {
  useProductDetail,
  useProducts,
  useRegistry,
  useSkuItems,
  type Orphan,
  type RegistryOp,
  type RegistryOutcome,
} from "./useSerialization";

export function RegistryTask({ onPack }: { onPack: () => void }) {
  const navigate = useNavigate();
  const { confirm, dialog } = useConfirm();
  const products = useProducts();
  const [name, setName] = useState("");
  const [orphan, setOrphan] = useState<Orphan | null>(null);
  const [renaming, setRenaming] = useState<Product | null>(null);
  const [openedId, setOpenedId] = useState("");
  const [chosenSku, setChosenSku] = useState<string | null>(null);
  const opened = useProductDetail(openedId);
  // The first SKU is selected until another is chosen.
  const skuId = chosenSku ?? opened.data?.skus[0]?.id ?? "";
  const items = useSkuItems(skuId);

  const done = (outcome: RegistryOutcome, op: RegistryOp) => {
    if (op.kind === "create") setName("");
    if (op.kind === "create" || op.kind === "retrySku") setOrphan(outcome.orphan ?? null);
    if (op.kind === "delete") {
      const gone = op.product.id;
      setOpenedId((id) => (id === gone ? "" : id));
      setOrphan((o) => (o?.product.id === gone ? null : o));
    }
  };
  const registry = useRegistry(done);
  const busy = registry.busy;

  const open = (product: Product) => {
    if (product.id === openedId) void opened.refetch();
    setOpenedId(product.id);
    setChosenSku(null);
  };

  const create = () => {
    const title = name.trim();
    if (!title || busy) return;
    void registry.perform({ kind: "create", name: title });
  };

  // The dialog closes only once the platform took the new title.
  const saveRename = async (product: Product, typed: string) => {
    const title = renamedTitle(product.title, typed);
    if (title) await registry.attempt({ kind: "rename", product, title });
    setRenaming(null);
  };

  const remove = async (product: Product) => {
    const ok = await confirm({
      title: "删除商品?",
      body: `将从公司商品库删除「${product.title}」(软删,supply 侧同步消失)。已赋码的件不受影响。`,
      confirmText: "删除",
      tone: "danger",
    });
    if (ok) await registry.perform({ kind: "delete", product });
  };

  const columns = productColumns({ onOpen: open, onRename: setRenaming, onRemove: (p) => void remove(p), busy });
  const list = products.data ?? [];

  return (
    <div className="flex flex-col gap-4">
      <AlertPair {...registry.alerts.props} />
      {orphan ? (
        <Alert
          color="warning"
          title={`商品「${orphan.name}」已建,但它的默认 SKU 没建成`}
          description={
            <div className="flex flex-col gap-2">
              <span>{orphan.error}</span>
              <span>没有 SKU 的商品无法登记件:可重试建 SKU,或把这个商品删掉。</span>
              <div className="flex gap-2">
                <Button
                  size="sm"
                  color="primary"
                  isLoading={busy}
                  onPress={() =>
                    void registry.perform({ kind: "retrySku", product: orphan.product, name: orphan.name })
                  }
                >
                  重试建 SKU
                </Button>
                <Button
                  size="sm"
                  color="danger"
                  variant="flat"
                  isDisabled={busy}
                  onPress={() => void registry.perform({ kind: "delete", product: orphan.product })}
                >
                  删除该商品
                </Button>
              </div>
            </div>
          }
        />
      ) : null}

      <Card
        title="公司商品"
        actions={
          products.data ? (
            <Chip size="sm" variant="flat">
              {list.length}
            </Chip>
          ) : null
        }
      >
        <div className="flex flex-col gap-4">
          <p className="text-sm text-default-600">
            商品来自<strong className="text-primary">公司共享商品库</strong>,与 pelkor-supply
            共用一份;这里增删改查会两边同步。
          </p>
          <div className="flex items-end gap-2">
            <Input
              size="sm"
              label="新建商品名"
              className="max-w-md"
              value={name}
              onValueChange={setName}
              onKeyDown={(e) => {
                if (e.key === "Enter") create();
              }}
            />
            <Button
              color="primary"
              isDisabled={!name.trim() || busy}
              isLoading={busy && !!name.trim()}
              onPress={create}
            >
              建商品
            </Button>
          </div>
          <DataTable
            ariaLabel="公司商品"
            isCompact
            columns={columns}
            {...tableQuery(products)}
            rowKey={(p) => p.id}
            emptyTitle="还没有商品"
            emptyHint="上方建第一个商品;或在 pelkor-supply 建的商品这里也会出现。"
          />
        </div>
      </Card>

      {openedId && opened.isError ? (
        <Card>
          <StateView state="error" errorMessage={errorText(opened.error)} onRetry={() => void opened.refetch()} />
        </Card>
      ) : openedId && !opened.data ? (
        <Card>
          <StateView state="loading" />
        </Card>
      ) : opened.data ? (
        <Card title={opened.data.title}>
          <div className="flex flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2 text-sm">
              <span className="text-default-500">可售 SKU:</span>
              {opened.data.skus.map((sku) => (
                <Button
                  key={sku.id}
                  size="sm"
                  radius="full"
                  color="primary"
                  variant={sku.id === skuId ? "solid" : "bordered"}
                  className="h-6 min-w-0 px-3 font-mono"
                  aria-pressed={sku.id === skuId}
                  onPress={() => setChosenSku(sku.id)}
                >
                  {sku.skuCode}
                </Button>
              ))}
              <Button size="sm" variant="flat" className="ml-auto" onPress={() => navigate("/binding")}>
                给此商品加件（去一物一码导入)
              </Button>
            </div>
            <h3 className="text-sm font-semibold">件登记表</h3>
            <DataTable
              ariaLabel="件登记表"
              isCompact
              columns={ITEM_COLUMNS}
              {...tableQuery(items)}
              // A product without SKUs has no items to ask for.
              isLoading={skuId !== "" && items.isPending && !items.isError}
              rowKey={(i) => i.id}
              emptyTitle="该 SKU 还没有件"
              emptyHint="件的生码绑定在「一物一码导入」做。"
              emptyAction={
                <Button size="sm" color="primary" variant="flat" onPress={() => navigate("/binding")}>
                  去一物一码导入
                </Button>
              }
            />
          </div>
        </Card>
      ) : list.length > 0 ? (
        <Card>
          <StateView
            state="empty"
            emptyTitle="选一个商品看它的件"
            emptyHint="点商品行的「看件」图标,查看该商品可售 SKU 下的一物一码件。"
          />
        </Card>
      ) : null}

      <p className="text-xs text-default-500">
        提示:件建好绑了码,就能在「扫码装箱」把它们装进箱/托盘。
        <button type="button" className="ml-1 text-primary underline-offset-2 hover:underline" onClick={onPack}>
          去扫码装箱
        </button>
      </p>

      {renaming ? (
        <RenameDialog product={renaming} onCancel={() => setRenaming(null)} onSave={(t) => saveRename(renaming, t)} />
      ) : null}
      {dialog}
    </div>
  );
}
