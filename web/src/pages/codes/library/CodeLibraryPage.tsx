import { Button, Chip, Input, Select, SelectItem, Snippet } from "@heroui/react";
import { ArrowRight, Boxes, FilterX } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { listCodes, type Code } from "../../../api/codes";
import { listSegments, type Segment } from "../../../api/segments";
import { Card, DataTable, PageFrame, errorText, type TableColumnDef } from "../../../kit";
import { libraryStatus, libraryTypeLabel } from "../shared/codeTypes";
import { useGeneration } from "../shared/generation";
import { LIBRARY_PAGE_SIZE, libraryOffset, libraryTotalPages } from "./paging";

const STATUS_FILTERS = [
  { key: "", label: "全部状态" },
  { key: "printed", label: "已打印" },
  { key: "assigned", label: "已绑定" },
  { key: "active", label: "已激活" },
  { key: "void", label: "已作废" },
];

interface Filters {
  status: string;
  segment: string;
  batchId: string;
}

const NO_FILTERS: Filters = { status: "", segment: "", batchId: "" };

export function codePath(token: string): string {
  return `/codes/${encodeURIComponent(token)}`;
}

export default function CodeLibraryPage() {
  const navigate = useNavigate();
  const [quick, setQuick] = useState("");
  const [segments, setSegments] = useState<Segment[]>([]);
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [page, setPage] = useState(1);
  const [state, setState] = useState<{ loading: boolean; codes: Code[]; error?: string }>({ loading: true, codes: [] });
  const gen = useGeneration();

  useEffect(() => {
    listSegments().then(setSegments, () => setSegments([]));
  }, []);

  // Only the newest request may fill the table: an older answer arriving late is dropped.
  const load = useCallback(
    async (f: Filters, p: number) => {
      const g = gen.begin();
      setState((s) => ({ ...s, loading: true, error: undefined }));
      try {
        const codes = await listCodes({
          status: f.status,
          segment: f.segment,
          batchId: f.batchId.trim(),
          limit: LIBRARY_PAGE_SIZE,
          offset: libraryOffset(p),
        });
        if (gen.isCurrent(g)) setState({ loading: false, codes });
      } catch (e) {
        if (gen.isCurrent(g)) setState({ loading: false, codes: [], error: errorText(e) });
      }
    },
    [gen],
  );

  useEffect(() => {
    void load(filters, page);
  }, [load, filters, page]);

  // Every filter change reloads page 1 at once.
  const setFilter = (patch: Partial<Filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };

  const open = () => {
    const t = quick.trim();
    if (t) navigate(codePath(t));
  };

  const filtered = filters.status !== "" || filters.segment !== "" || filters.batchId.trim() !== "";

  const columns: TableColumnDef<Code>[] = [
    {
      key: "token",
      label: "token",
      render: (c) => (
        <Snippet
          size="sm"
          variant="bordered"
          hideSymbol
          hideCopyButton
          title="打开码详情"
          className="cursor-pointer font-mono"
        >
          {c.token}
        </Snippet>
      ),
    },
    {
      key: "status",
      label: "状态",
      render: (c) => {
        const s = libraryStatus(c.status);
        return (
          <Chip size="sm" variant="flat" color={s.color}>
            {s.label}
          </Chip>
        );
      },
    },
    {
      key: "resolutionType",
      label: "用途",
      render: (c) => (
        <Chip size="sm" variant="flat">
          {libraryTypeLabel(c.resolutionType)}
        </Chip>
      ),
    },
    { key: "targetRef", label: "目标", render: (c) => c.targetRef || "—" },
    {
      key: "segmentPrefix",
      label: "号段",
      render: (c) => (
        <Chip size="sm" variant="flat" color="primary" className="font-mono">
          {c.segmentPrefix ?? "—"}
        </Chip>
      ),
    },
    {
      key: "batchId",
      label: "批次",
      render: (c) => (c.batchId ? <span className="font-mono text-xs">{c.batchId}</span> : "—"),
    },
  ];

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
          items={state.codes}
          rowKey={(c) => c.token}
          isLoading={state.loading}
          error={state.error}
          onRetry={() => load(filters, page)}
          page={page}
          totalPages={libraryTotalPages(page, state.codes.length)}
          onPageChange={setPage}
          onRowOpen={(c) => navigate(codePath(c.token))}
          emptyTitle={filtered ? "没有符合条件的码" : "还没有码"}
          emptyHint={filtered ? "换个过滤条件,或清除过滤。" : "去「发码」页发一批,这里就能逐码浏览。"}
        />
      </Card>
    </PageFrame>
  );
}
