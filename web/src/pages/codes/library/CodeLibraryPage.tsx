import { Button, Input, Select, SelectItem } from "@heroui/react";
import { ArrowRight, Boxes, FilterX } from "lucide-react";
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { Card, DataTable, PageFrame, tableQuery } from "../../../kit";
import { codeColumns } from "./columns";
import { libraryTotalPages } from "./paging";
import { useLibraryPage, useSegmentFilter, useSkuNames, type LibraryFilters } from "./useCodeLibrary";

const STATUS_FILTERS = [
  { key: "", label: "全部状态" },
  { key: "printed", label: "已打印" },
  { key: "assigned", label: "已绑定" },
  { key: "active", label: "已激活" },
  { key: "void", label: "已作废" },
];

const NO_FILTERS: LibraryFilters = { status: "", segment: "", batchId: "" };

export function codePath(token: string): string {
  return `/codes/${encodeURIComponent(token)}`;
}

export default function CodeLibraryPage() {
  const navigate = useNavigate();
  const [quick, setQuick] = useState("");
  const [filters, setFilters] = useState<LibraryFilters>(NO_FILTERS);
  const [page, setPage] = useState(1);
  const codes = useLibraryPage(filters, page);
  const segments = useSegmentFilter();
  const skuName = useSkuNames();
  const columns = useMemo(() => codeColumns(skuName), [skuName]);

  // Every filter change reloads page 1 at once.
  const setFilter = (patch: Partial<LibraryFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };

  const open = () => {
    const t = quick.trim();
    if (t) navigate(codePath(t));
  };

  const filtered = filters.status !== "" || filters.segment !== "" || filters.batchId.trim() !== "";
  const table = tableQuery(codes);

  return (
    <PageFrame title="码库" description="浏览、检索全部已发码:按状态、号段、批次过滤,点开任一码查看绑定与扫码详情。">
      <Card title="快速打开" icon={<ArrowRight size={16} />}>
        <div className="flex gap-2">
          <Input
            aria-label="输入 token 直接打开"
            placeholder="输入 token 直接打开"
            value={quick}
            onValueChange={setQuick}
            onKeyDown={(e) => e.key === "Enter" && open()}
            classNames={{ input: "font-mono" }}
          />
          <Button color="primary" isDisabled={!quick.trim()} onPress={open}>
            打开
          </Button>
        </div>
      </Card>
      <Card
        title="全部码"
        icon={<Boxes size={16} />}
        actions={
          filtered ? (
            <Button
              size="sm"
              variant="light"
              startContent={<FilterX size={14} />}
              onPress={() => setFilter(NO_FILTERS)}
            >
              清除过滤
            </Button>
          ) : null
        }
      >
        <DataTable
          ariaLabel="全部码"
          isCompact
          isStriped
          topContent={
            <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
              <Select
                size="sm"
                label="状态"
                selectedKeys={[filters.status]}
                disallowEmptySelection
                onSelectionChange={(keys) => setFilter({ status: String(Array.from(keys)[0] ?? "") })}
              >
                {STATUS_FILTERS.map((s) => (
                  <SelectItem key={s.key}>{s.label}</SelectItem>
                ))}
              </Select>
              <Select
                size="sm"
                label="号段"
                selectedKeys={[filters.segment]}
                disallowEmptySelection
                onSelectionChange={(keys) => setFilter({ segment: String(Array.from(keys)[0] ?? "") })}
              >
                {[
                  { key: "", label: "全部号段" },
                  ...segments.map((s) => ({ key: s.prefix, label: s.name ? `${s.prefix} · ${s.name}` : s.prefix })),
                ].map((o) => (
                  <SelectItem key={o.key}>{o.label}</SelectItem>
                ))}
              </Select>
              <Input
                size="sm"
                label="批次 ID(可选)"
                value={filters.batchId}
                onValueChange={(batchId) => setFilter({ batchId })}
                isClearable
                onClear={() => setFilter({ batchId: "" })}
                classNames={{ label: "text-default-600" }}
              />
            </div>
          }
          columns={columns}
          {...table}
          rowKey={(c) => c.token}
          page={page}
          totalPages={libraryTotalPages(page, table.items.length)}
          onPageChange={setPage}
          onRowOpen={(c) => navigate(codePath(c.token))}
          emptyTitle={filtered ? "没有符合条件的码" : "还没有码"}
          emptyHint={filtered ? "换个过滤条件,或清除过滤。" : "去「发码」页发一批,这里就能逐码浏览。"}
        />
      </Card>
    </PageFrame>
  );
}
