import { Skeleton, Table, TableBody, TableCell, TableColumn, TableHeader, TableRow } from "@heroui/react";
import { useState, type ReactNode } from "react";
import { Pager } from "../../../kit/Pager";

export interface AdminColumn<T> {
  key: string;
  header: ReactNode;
  /** A CSS width (the table has a fixed layout). */
  width?: string;
  align?: "start" | "center" | "end";
  cell: (row: T) => ReactNode;
}

export interface AdminTableProps<T> {
  ariaLabel: string;
  columns: AdminColumn<T>[];
  rows: T[];
  rowKey: (row: T) => string;
  loading?: boolean;
  empty?: ReactNode;
  pageSize?: number;
  onRowClick?: (row: T) => void;
}

const SKELETON_ROWS = 6;

/** The administration pages' table: fixed layout, skeleton rows while loading, a pager only above one page. */
export function AdminTable<T>({
  ariaLabel,
  columns,
  rows,
  rowKey,
  loading,
  empty,
  pageSize = 20,
  onRowClick,
}: AdminTableProps<T>) {
  const [page, setPage] = useState(1);
  const pages = Math.max(1, Math.ceil(rows.length / pageSize));
  const shown = Math.min(page, pages);
  const items: Array<{ key: string; row?: T }> =
    loading && rows.length === 0
      ? Array.from({ length: SKELETON_ROWS }, (_, i) => ({ key: `__skeleton_${i}` }))
      : rows.slice((shown - 1) * pageSize, shown * pageSize).map((row) => ({ key: rowKey(row), row }));
  return (
    <Table
      aria-label={ariaLabel}
      layout="fixed"
      removeWrapper
      selectionMode="none"
      onRowAction={
        onRowClick
          ? (key) => {
              const row = rows.find((r) => rowKey(r) === String(key));
              if (row !== undefined) onRowClick(row);
            }
          : undefined
      }
      bottomContent={
        pages > 1 ? (
          <div className="flex justify-center">
            <Pager page={shown} total={pages} onChange={setPage} />
          </div>
        ) : undefined
      }
      classNames={{
        th: "bg-default-100 text-default-700",
        td: "align-middle",
        tr: onRowClick ? "cursor-pointer" : undefined,
      }}
    >
      <TableHeader columns={columns}>
        {(col) => (
          <TableColumn key={col.key} align={col.align ?? "start"} width={col.width as `${number}%` | undefined}>
            {col.header}
          </TableColumn>
        )}
      </TableHeader>
      <TableBody items={items} emptyContent={empty}>
        {(item) => (
          <TableRow key={item.key}>
            {(colKey) => {
              const col = columns.find((c) => c.key === colKey);
              return (
                <TableCell>
                  {item.row === undefined ? (
                    <Skeleton className="h-4 w-3/4 rounded-md" />
                  ) : col ? (
                    col.cell(item.row)
                  ) : null}
                </TableCell>
              );
            }}
          </TableRow>
        )}
      </TableBody>
    </Table>
  );
}
