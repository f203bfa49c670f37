import { Button, Chip, Tooltip } from "@heroui/react";
import { Eye, Pencil, Trash2 } from "lucide-react";
import type { Product } from "../../api/products";
import type { SerialItem } from "../../api/serialization";
import type { TableColumnDef } from "../../kit";
import { boundStatusDisplay } from "./packing";
import { ShortCode } from "./ShortCode";

/** The items registered under a SKU, with their bound codes. */
export const ITEM_COLUMNS: TableColumnDef<SerialItem>[] = [
  { key: "serial", label: "序列号", render: (i) => <span className="font-mono">{i.serial}</span> },
  { key: "lot", label: "批号", render: (i) => i.lot || "—" },
  { key: "mfgDate", label: "生产日期", render: (i) => i.mfgDate || "—" },
  { key: "boundToken", label: "绑定码", render: (i) => (i.boundToken ? <ShortCode token={i.boundToken} /> : "未绑") },
  {
    key: "boundStatus",
    label: "状态",
    render: (i) => {
      if (!i.boundStatus) return "—";
      const { label, color, title } = boundStatusDisplay(i.boundStatus);
      return (
        <span
          title={title}
          className="rounded-full px-2 py-0.5 text-xs"
          style={{ color, backgroundColor: `${color}1A` }}
        >
          {label}
        </span>
      );
    },
  },
];

export interface ProductActions {
  onOpen: (p: Product) => void;
  onRename: (p: Product) => void;
  onRemove: (p: Product) => void;
  /** A write is running: renames and deletes wait. */
  busy: boolean;
}

/** The company's products with their three icon actions. */
export function productColumns({ onOpen, onRename, onRemove, busy }: ProductActions): TableColumnDef<Product>[] {
  return [
    { key: "title", label: "商品名" },
    { key: "productCode", label: "商品编码", render: (p) => <span className="font-mono">{p.productCode}</span> },
    {
      key: "status",
      label: "状态",
      render: (p) =>
        p.status === "active" ? (
          <Chip size="sm" color="success" variant="flat">
            在售
          </Chip>
        ) : (
          p.status
        ),
    },
    {
      key: "ops",
      label: "操作",
      render: (p) => (
        <div className="flex items-center gap-1">
          <Tooltip content="看件">
            <Button isIconOnly size="sm" variant="light" aria-label="看件" onPress={() => onOpen(p)}>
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
              onPress={() => onRename(p)}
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
              onPress={() => onRemove(p)}
            >
              <Trash2 size={16} />
            </Button>
          </Tooltip>
        </div>
      ),
    },
  ];
}
