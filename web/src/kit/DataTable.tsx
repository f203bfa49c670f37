import {
  Button,
  Dropdown,
  DropdownItem,
  DropdownMenu,
  DropdownTrigger,
  Skeleton,
  Table,
  TableBody,
  TableCell,
  TableColumn,
  TableHeader,
  TableRow,
  type SortDescriptor,
} from "@heroui/react";
import { Ellipsis } from "lucide-react";
import { useLayoutEffect, useRef, useState, type Key, type ReactNode } from "react";
import { Pager } from "./Pager";
import { StateView } from "./StateView";

export interface TableColumnDef<T> {
  key: string;
  label: ReactNode;
  align?: "start" | "end" | "center";
  allowsSorting?: boolean;
  render?: (row: T) => ReactNode;
}

export interface RowAction<T> {
  key: string;
  label: string;
  icon?: ReactNode;
  tone?: "danger";
  isDisabled?: (row: T) => boolean;
  onAction: (row: T) => void;
}

export interface DataTableProps<T> {
  columns: TableColumnDef<T>[];
  items: T[];
  rowKey: (row: T) => string | number;
  rowActions?: RowAction<T>[];
  ariaLabel: string;
  isLoading?: boolean;
  error?: ReactNode;
  onRetry?: () => void;
  page?: number;
  totalPages?: number;
  onPageChange?: (page: number) => void;
  onRowOpen?: (row: T) => void;
  sortDescriptor?: SortDescriptor;
  onSortChange?: (d: SortDescriptor) => void;
  isCompact?: boolean;
  isStriped?: boolean;
  topContent?: ReactNode;
  emptyTitle?: ReactNode;
  emptyHint?: ReactNode;
  emptyAction?: ReactNode;
}

const ACTIONS_KEY = "__row_actions__";
const SKELETON_ROWS = 4;

type Col<T> = TableColumnDef<T> & { isActions?: boolean };
type Row<T> = { key: string; row?: T };

function RowMenu<T>({ row, actions }: { row: T; actions: RowAction<T>[] }) {
  const disabled = actions.filter((a) => a.isDisabled?.(row)).map((a) => a.key);
  const [open, setOpen] = useState(false);
  const triggerRef = useRef<HTMLButtonElement>(null);
  // The menu trigger labels its menu by the button ("行操作"), which would
  // hide the menu's own name; drop the borrowed label once the menu exists.
  useLayoutEffect(() => {
    if (!open) return;
    const id = triggerRef.current?.getAttribute("aria-controls");
    if (id) document.getElementById(id)?.removeAttribute("aria-labelledby");
  }, [open]);
  return (
    <Dropdown placement="bottom-end" isOpen={open} onOpenChange={setOpen}>
      <DropdownTrigger>
        <Button ref={triggerRef} isIconOnly size="sm" variant="light" aria-label="行操作">
          <Ellipsis size={16} />
        </Button>
      </DropdownTrigger>
      <DropdownMenu
        aria-label="行操作菜单"
        disabledKeys={disabled}
        onAction={(key) => actions.find((a) => a.key === String(key))?.onAction(row)}
      >
        {actions.map((a) => (
          <DropdownItem
            key={a.key}
            startContent={a.icon}
            color={a.tone === "danger" ? "danger" : "default"}
            className={a.tone === "danger" ? "text-danger" : undefined}
          >
            {a.label}
          </DropdownItem>
        ))}
      </DropdownMenu>
    </Dropdown>
  );
}

/**
 * Table with sticky header, skeleton rows while loading, the empty and error
 * states, an optional row-action menu and pagination (only above one page).
 */
export function DataTable<T>(props: DataTableProps<T>) {
  const { columns, items, rowKey, rowActions, isLoading, error, onRowOpen } = props;
  if (error) {
    // The filters above stay: a failed load must not take away what the user set.
    const failed = <StateView state="error" errorMessage={error} onRetry={props.onRetry} />;
    if (!props.topContent) return failed;
    return (
      <div className="flex flex-col gap-3">
        {props.topContent}
        {failed}
      </div>
    );
  }
  const cols: Col<T>[] = rowActions?.length
    ? [...columns, { key: ACTIONS_KEY, label: "", align: "end", isActions: true }]
    : columns;
  const rows: Row<T>[] = isLoading
    ? Array.from({ length: SKELETON_ROWS }, (_, i) => ({ key: `__skeleton_${i}` }))
    : items.map((row) => ({ key: String(rowKey(row)), row }));
  const totalPages = props.totalPages ?? 1;

  const openRow = (key: Key) => {
    if (!onRowOpen || isLoading) return;
    const row = items.find((r) => String(rowKey(r)) === String(key));
    if (row !== undefined) onRowOpen(row);
  };

  const cell = (r: Row<T>, col: Col<T>): ReactNode => {
    if (!r.row) return <Skeleton className="h-4 w-3/4 rounded-md" />;
    if (col.isActions) return <RowMenu row={r.row} actions={rowActions ?? []} />;
    if (col.render) return col.render(r.row);
    const v = (r.row as Record<string, unknown>)[col.key];
    return v === null || v === undefined ? "" : String(v);
  };

  return (
    <Table
      aria-label={props.ariaLabel}
      isHeaderSticky
      selectionMode="none"
      isCompact={props.isCompact}
      isStriped={props.isStriped}
      topContent={props.topContent}
      topContentPlacement="outside"
      sortDescriptor={props.sortDescriptor}
      onSortChange={props.onSortChange}
      onRowAction={onRowOpen ? openRow : undefined}
      bottomContent={
        totalPages > 1 ? (
          <div className="flex justify-center">
            <Pager page={props.page ?? 1} total={totalPages} onChange={(p) => props.onPageChange?.(p)} />
          </div>
        ) : undefined
      }
      bottomContentPlacement="outside"
      classNames={{
        wrapper: "max-h-[68vh] overflow-auto",
        // The UI kit's lighter header text falls short of 4.5:1 on this background.
        th: "bg-default-100 text-default-700",
        tr: onRowOpen ? "cursor-pointer" : undefined,
      }}
    >
      <TableHeader columns={cols}>
        {(col) => (
          <TableColumn
            key={col.key}
            align={col.align ?? "start"}
            allowsSorting={col.allowsSorting}
            aria-label={col.isActions ? "操作" : undefined}
          >
            {col.label}
          </TableColumn>
        )}
      </TableHeader>
      <TableBody
        items={rows}
        emptyContent={
          <StateView
            state="empty"
            emptyTitle={props.emptyTitle}
            emptyHint={props.emptyHint}
            emptyAction={props.emptyAction}
          />
        }
      >
        {(r) => (
          <TableRow key={r.key}>
            {(colKey) => (
              <TableCell>
                {cell(
                  r,
                  cols.find((c) => c.key === colKey)!,
                )}
              </TableCell>
            )}
          </TableRow>
        )}
      </TableBody>
    </Table>
  );
}
