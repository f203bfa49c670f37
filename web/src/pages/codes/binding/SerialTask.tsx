import { Button, Chip, Select, SelectItem, Switch, Textarea, Tooltip } from "@heroui/react";
import { Download, FileUp } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { skuLabel, type Sku } from "../../../api/products";
import type { ImportAnswer } from "../../../api/serialization";
import { AlertPair, DataTable, QueryView, saveText } from "../../../kit";
import { sampleToken } from "../shared/links";
import {
  DEFAULT_MAPPING,
  TEMPLATE_FILE,
  buildRows,
  columnCount,
  columnOptions,
  importKey,
  parseTable,
  sameColumnError,
  templateText,
  mappingFromHeader,
  type ColumnMapping,
} from "./csv";
import { PROBLEM_COLUMNS } from "./columns";
import { useImport, useSkus } from "./useBinding";

const NOT_IMPORTED = "none";
const PROBLEM_ROWS = 50;

export function SerialTask() {
  const skus = useSkus();
  return (
    <QueryView
      query={skus}
      loadingLabel="加载商品…"
      isEmpty={(list) => list.length === 0}
      emptyTitle="还没有商品"
      emptyHint="先在「单码改绑」或发码页建商品,再来批量导入一物一码。"
    >
      {(list) => <ImportForm skus={list} />}
    </QueryView>
  );
}

function ImportForm({ skus }: { skus: Sku[] }) {
  const [skuId, setSkuId] = useState("");
  const [text, setText] = useState("");
  const [hasHeader, setHasHeader] = useState(true);
  const [mapping, setMapping] = useState<ColumnMapping>(DEFAULT_MAPPING);
  // The last answer and exactly what it was an answer to.
  const [answer, setAnswer] = useState<{ key: string; value: ImportAnswer } | null>(null);
  const check = useImport(true);
  const importing = useImport(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const lines = useMemo(() => parseTable(text), [text]);
  const rows = useMemo(() => buildRows(lines, mapping, hasHeader), [lines, mapping, hasHeader]);
  const key = importKey(skuId, rows);
  const columns = columnCount(lines);
  const options = columnOptions(lines);
  const sameColumn = sameColumnError(mapping);
  const canAct = skuId !== "" && rows.length > 0 && !sameColumn;
  // An answer to other input than the current one says nothing about it.
  const shown = answer !== null && answer.key === key ? answer.value : null;
  const checked = shown !== null && shown.dryRun;
  // A check that found nothing to bind is a warning, not a pass: importing it would do nothing.
  const nothingToImport = checked && shown.bound === 0;
  const busy = check.busy || importing.busy;

  // Any change of what would be sent discards the check.
  const change = (apply: () => void) => {
    apply();
    setAnswer(null);
    check.reset();
    importing.reset();
  };

  // A header that names its fields (批号, 生产日期, ...) maps its columns by itself.
  const takeText = (next: string) =>
    change(() => {
      setText(next);
      if (hasHeader) setMapping((m) => mappingFromHeader(parseTable(next)[0], m));
    });

  const send = async (dryRun: boolean) => {
    (dryRun ? importing : check).reset();
    const value = await (dryRun ? check : importing).perform({ skuId, rows });
    if (value) setAnswer({ key, value });
  };

  const readFile = async (file: File | undefined) => {
    if (!file) return;
    const content = await file.text();
    takeText(content);
  };

  const columnSelect = (label: string, field: keyof ColumnMapping, optional: boolean) => {
    const current = mapping[field];
    return (
      <Select
        size="sm"
        label={optional ? label : `${label} *`}
        selectedKeys={[current === undefined ? NOT_IMPORTED : String(current)]}
        disallowEmptySelection
        onSelectionChange={(keys) => {
          const k = String(Array.from(keys)[0] ?? NOT_IMPORTED);
          change(() => setMapping((m) => ({ ...m, [field]: k === NOT_IMPORTED ? undefined : Number(k) })));
        }}
      >
        {[...(optional ? [{ index: -1, label: "不导入" }] : []), ...options].map((o) => (
          <SelectItem key={o.index < 0 ? NOT_IMPORTED : String(o.index)}>{o.label}</SelectItem>
        ))}
      </Select>
    );
  };

  const sample = [sampleToken("A1"), sampleToken("B2")] as [string, string];
  const template = templateText(sample);

  return (
    <div className="flex flex-col gap-4">
      <AlertPair {...check.alerts.props} />
      <AlertPair {...importing.alerts.props} />
      <section className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">① 这批码属于哪个商品</h3>
        <Select
          label="选择商品(SKU)"
          selectedKeys={skuId ? [skuId] : []}
          onSelectionChange={(keys) => {
            const k = Array.from(keys)[0];
            if (k !== undefined) change(() => setSkuId(String(k)));
          }}
        >
          {skus.map((s) => (
            <SelectItem key={s.id}>{skuLabel(s)}</SelectItem>
          ))}
        </Select>
      </section>

      <section className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">② 上传或粘贴码↔序列号对照表</h3>
        <div className="flex flex-wrap items-center gap-2">
          <Button
            size="sm"
            variant="flat"
            startContent={<Download size={14} />}
            onPress={() => saveText(template, TEMPLATE_FILE)}
          >
            下载模板
          </Button>
          <Button
            size="sm"
            variant="flat"
            startContent={<FileUp size={14} />}
            onPress={() => fileInput.current?.click()}
          >
            选择 CSV 文件
          </Button>
          <input
            ref={fileInput}
            type="file"
            accept=".csv,text/csv"
            className="hidden"
            aria-label="选择 CSV 文件"
            onChange={(e) => {
              void readFile(e.target.files?.[0]);
              e.target.value = "";
            }}
          />
          <span className="text-xs text-default-500">或直接粘贴到下方</span>
        </div>
        <Textarea
          aria-label="码↔序列号对照表"
          minRows={3}
          maxRows={6}
          placeholder={template.split("\n").slice(0, 2).join("\n")}
          value={text}
          onValueChange={takeText}
          classNames={{ input: "font-mono text-xs" }}
        />
      </section>

      {lines.length > 0 ? (
        <section className="flex flex-col gap-3">
          <div className="flex flex-wrap items-center justify-between gap-2">
            <h3 className="text-sm font-semibold">{`③ 列映射(共 ${columns} 列 · ${rows.length} 行数据)`}</h3>
            <Switch size="sm" isSelected={hasHeader} onValueChange={(v) => change(() => setHasHeader(v))}>
              首行是表头
            </Switch>
          </div>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            {columnSelect("码号列", "token", false)}
            {columnSelect("序列号列", "serial", false)}
            {columnSelect("批号列", "lot", true)}
            {columnSelect("生产日期列", "mfgDate", true)}
          </div>
          {sameColumn ? <p className="text-sm text-danger">{sameColumn}</p> : null}
        </section>
      ) : null}

      {canAct ? (
        <div className="flex flex-col gap-2">
          <div className="flex flex-wrap gap-2">
            <Button variant="flat" color="primary" isLoading={check.busy} isDisabled={busy} onPress={() => send(true)}>
              预检差异
            </Button>
            <Button
              color="primary"
              isDisabled={!checked || nothingToImport || busy}
              isLoading={importing.busy}
              onPress={() => send(false)}
            >
              {checked ? `确认导入(${shown.bound} 可绑)` : "确认导入"}
            </Button>
          </div>
          {shown === null ? <p className="text-xs text-default-500">先「预检差异」确认无误,再确认导入。</p> : null}
        </div>
      ) : null}

      {shown ? (
        <section aria-label="预检结果" className="flex flex-col gap-2 rounded-xl border border-divider p-4">
          <div className="flex flex-wrap items-center gap-3 text-sm">
            <Chip color={nothingToImport ? "warning" : shown.dryRun ? "primary" : "success"} variant="flat">
              {nothingToImport ? "没有可导入的行" : shown.dryRun ? "预检通过" : "已绑定"}
            </Chip>
            <span>{`${shown.bound} 个一物一码`}</span>
            {shown.errors.length ? (
              <Tooltip content="这些行不会被绑定">
                <span className="text-warning-600" tabIndex={0}>{`${shown.errors.length} 行有问题`}</span>
              </Tooltip>
            ) : null}
          </div>
          {shown.errors.length ? (
            <DataTable
              ariaLabel="有问题的行"
              isCompact
              columns={PROBLEM_COLUMNS}
              items={shown.errors.slice(0, PROBLEM_ROWS).map((e, i) => ({ ...e, key: `${i}` }))}
              rowKey={(p) => p.key}
            />
          ) : null}
        </section>
      ) : null}
    </div>
  );
}
