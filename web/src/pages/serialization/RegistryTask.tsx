import { Alert, Button, Chip, Input, Tooltip } from "@heroui/react";
import { Eye, Pencil, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import {
  createDefaultSku,
  createProduct,
  deleteProduct,
  getProduct,
  listProducts,
  renameProduct,
  type Product,
  type ProductDetail,
} from "../../api/products";
import { listSerialItems, type SerialItem } from "../../api/serialization";
import {
  AlertPair,
  Card,
  useAlertPair,
  DataTable,
  StateView,
  errorText,
  useConfirm,
  type TableColumnDef,
} from "../../kit";
import { boundStatusDisplay, defaultSkuCode, renamedTitle } from "./packing";
import { RenameDialog } from "./RenameDialog";
import { ShortCode } from "./ShortCode";

/** A product whose default SKU could not be created: the user retries or removes it. */
interface Orphan {
  product: Product;
  name: string;
  error: string;
}

const ITEM_COLUMNS: TableColumnDef<SerialItem>[] = [
  { key: "serial", label: "序列号", render: (i) => <span className="font-mono">{i.serial}</span> },
  { key: "lot", label: "批号", render: (i) => i.lot || "—" },
  { key: "mfgDate", label: "生产日期", render: (i) => i.mfgDate || "—" },
  { key: "boundToken", label: "绑定码", render: (i) => (i.boundToken ? <ShortCode token={i.boundToken} /> : "未绑") },
  {
    key: "boundStatus",
    label: "状态",
    render: (i) => {
      if (!i.boundStatus) return "—";
      const { label, color } = boundStatusDisplay(i.boundStatus);
      return (
        <span className="rounded-full px-2 py-0.5 text-xs" style={{ color, backgroundColor: `${color}1A` }}>
          {label}
        </span>
      );
    },
  },
];

export function RegistryTask({ onPack }: { onPack: () => void }) {
  const navigate = useNavigate();
  const { confirm, dialog } = useConfirm();
  const [products, setProducts] = useState<Product[]>([]);
  const [loading, setLoading] = useState(true);
  const { report, fail, clear: clearAlerts, props: alertProps } = useAlertPair();
  const [busy, setBusy] = useState(false);
  const [name, setName] = useState("");
  const [orphan, setOrphan] = useState<Orphan | null>(null);
  const [renaming, setRenaming] = useState<Product | null>(null);

  const [opened, setOpened] = useState<ProductDetail | null>(null);
  const [openedLoading, setOpenedLoading] = useState(false);
  const [skuId, setSkuId] = useState<string | null>(null);
  const [items, setItems] = useState<SerialItem[]>([]);
  const [itemsLoading, setItemsLoading] = useState(false);
  const itemsRequest = useRef(0);

  const reload = useCallback(async () => {
    try {
      setProducts(await listProducts());
    } catch (e) {
      setProducts([]);
      fail(e);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const loadItems = async (id: string) => {
    const request = ++itemsRequest.current;
    setSkuId(id);
    setItemsLoading(true);
    try {
      const list = await listSerialItems(id);
      if (request === itemsRequest.current) setItems(list);
    } catch (e) {
      if (request === itemsRequest.current) {
        setItems([]);
        fail(e);
      }
    } finally {
      if (request === itemsRequest.current) setItemsLoading(false);
    }
  };

  const openProduct = async (product: Product) => {
    itemsRequest.current++;
    setOpenedLoading(true);
    setItems([]);
    setSkuId(null);
    try {
      const detail = await getProduct(product.id);
      setOpened(detail);
      const first = detail.skus?.[0];
      if (first) void loadItems(first.id);
    } catch (e) {
      setOpened(null);
      fail(e);
    } finally {
      setOpenedLoading(false);
    }
  };

  const createSkuFor = async (product: Product, productName: string) => {
    try {
      await createDefaultSku(product.id, { skuName: productName, skuCode: defaultSkuCode(productName) });
      setOrphan(null);
      report(`商品「${productName}」已建(公司商品库,supply 也可见)。`);
    } catch (e) {
      // The product exists without its SKU: say so and let the user retry or remove it.
      clearAlerts();
      setOrphan({ product, name: productName, error: errorText(e) });
    }
  };

  const create = async () => {
    const title = name.trim();
    if (!title || busy) return;
    setBusy(true);
    try {
      const product = await createProduct(title);
      setName("");
      await createSkuFor(product, title);
      await reload();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  };

  const retrySku = async () => {
    if (!orphan || busy) return;
    setBusy(true);
    try {
      await createSkuFor(orphan.product, orphan.name);
      await reload();
    } finally {
      setBusy(false);
    }
  };

  const removeOrphan = async () => {
    if (!orphan || busy) return;
    setBusy(true);
    try {
      await deleteProduct(orphan.product.id);
      const title = orphan.product.title;
      setOrphan(null);
      if (opened?.id === orphan.product.id) setOpened(null);
      report(`已删除「${title}」。`);
      await reload();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  };

  const saveRename = async (product: Product, typed: string) => {
    setRenaming(null);
    const title = renamedTitle(product.title, typed);
    if (!title) return;
    setBusy(true);
    try {
      await renameProduct(product.id, title);
      if (opened?.id === product.id) setOpened({ ...opened, title });
      report("已改名。");
      await reload();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  };

  const remove = async (product: Product) => {
    const ok = await confirm({
      title: "删除商品?",
      body: `将从公司商品库删除「${product.title}」(软删,supply 侧同步消失)。已赋码的件不受影响。`,
      confirmText: "删除",
      tone: "danger",
    });
    if (!ok) return;
    setBusy(true);
    try {
      await deleteProduct(product.id);
      if (opened?.id === product.id) {
        itemsRequest.current++;
        setOpened(null);
        setItems([]);
        setSkuId(null);
      }
      if (orphan?.product.id === product.id) setOrphan(null);
      report(`已删除「${product.title}」。`);
      await reload();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  };

  const columns: TableColumnDef<Product>[] = [
    { key: "title", label: "商品名" },
    { key: "productCode", label: "商品编码", render: (p) => <span className="font-mono">{p.productCode ?? ""}</span> },
    {
      key: "status",
      label: "状态",
      render: (p) =>
        p.status === "active" ? (
          <Chip size="sm" color="success" variant="flat">
            在售
          </Chip>
        ) : (
          (p.status ?? "")
        ),
    },
    {
      key: "ops",
      label: "操作",
      render: (p) => (
        <div className="flex items-center gap-1">
          <Tooltip content="看件">
            <Button isIconOnly size="sm" variant="light" aria-label="看件" onPress={() => void openProduct(p)}>
              <Eye size={16} />
            </Button>
          </Tooltip>
          <Tooltip content="改名">
            <Button
              isIconOnly
              size="sm"
              variant="light"
              aria-label="改名"
              isDisabled={busy}
              onPress={() => setRenaming(p)}
            >
              <Pencil size={16} />
            </Button>
          </Tooltip>
          <Tooltip content="删除">
            <Button
              isIconOnly
              size="sm"
              variant="light"
              color="danger"
              aria-label="删除"
              isDisabled={busy}
              onPress={() => void remove(p)}
            >
              <Trash2 size={16} />
            </Button>
          </Tooltip>
        </div>
      ),
    },
  ];

  return (
    <div className="flex flex-col gap-4">
      <AlertPair {...alertProps} />
      {orphan ? (
        <Alert
          color="warning"
          title={`商品「${orphan.name}」已建,但它的默认 SKU 没建成`}
          description={
            <div className="flex flex-col gap-2">
              <span>{orphan.error}</span>
              <span>没有 SKU 的商品无法登记件:可重试建 SKU,或把这个商品删掉。</span>
              <div className="flex gap-2">
                <Button size="sm" color="primary" isLoading={busy} onPress={() => void retrySku()}>
                  重试建 SKU
                </Button>
                <Button size="sm" color="danger" variant="flat" isDisabled={busy} onPress={() => void removeOrphan()}>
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
          <Chip size="sm" variant="flat">
            {products.length}
          </Chip>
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
                if (e.key === "Enter") void create();
              }}
            />
            <Button
              color="primary"
              isDisabled={!name.trim() || busy}
              isLoading={busy && !!name.trim()}
              onPress={() => void create()}
            >
              建商品
            </Button>
          </div>
          {loading ? (
            <StateView state="loading" />
          ) : (
            <DataTable
              ariaLabel="公司商品"
              isCompact
              columns={columns}
              items={products}
              rowKey={(p) => p.id}
              emptyTitle="还没有商品"
              emptyHint="上方建第一个商品;或在 pelkor-supply 建的商品这里也会出现。"
            />
          )}
        </div>
      </Card>

      {openedLoading ? (
        <Card>
          <StateView state="loading" />
        </Card>
      ) : opened ? (
        <Card title={opened.title}>
          <div className="flex flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2 text-sm">
              <span className="text-default-500">可售 SKU:</span>
              {(opened.skus ?? []).map((sku) => (
                <Button
                  key={sku.id}
                  size="sm"
                  radius="full"
                  color="primary"
                  variant={sku.id === skuId ? "solid" : "bordered"}
                  className="h-6 min-w-0 px-3 font-mono"
                  aria-pressed={sku.id === skuId}
                  onPress={() => void loadItems(sku.id)}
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
              items={items}
              rowKey={(i) => i.id}
              isLoading={itemsLoading}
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
      ) : products.length > 0 ? (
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
        <RenameDialog
          product={renaming}
          onCancel={() => setRenaming(null)}
          onSave={(t) => void saveRename(renaming, t)}
        />
      ) : null}
      {dialog}
    </div>
  );
}
