import { Button, Chip, Spinner, Tooltip } from "@heroui/react";
import { Download, FileArchive, ListChecks } from "lucide-react";
import { useEffect, useRef } from "react";
import { useNavigate } from "react-router";
import type { IssueResult } from "../../../api/batches";
import { AlertPair, StatTile, formatCount, type AlertPairProps } from "../../../kit";
import type { CodeType } from "../shared/codeTypes";
import { qrArchiveHint } from "./history";

export const INLINE_TOKENS = 12;

export interface ResultPanelProps {
  result: IssueResult;
  type: CodeType;
  busy: (kind: "csv" | "qr") => boolean;
  onExport: (kind: "csv" | "qr") => void;
  message: AlertPairProps;
  onShowAll: () => void;
  /** The tokens are still arriving (the batch itself is known). */
  receiving?: boolean;
}

export function codeDetailPath(token: string): string {
  return `/codes/${encodeURIComponent(token)}`;
}

export function ResultPanel({ result, type, busy, onExport, message, onShowAll, receiving }: ResultPanelProps) {
  const navigate = useNavigate();
  const panel = useRef<HTMLElement>(null);
  // A new batch comes into view: the form above may be taller than the window.
  useEffect(() => {
    panel.current?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [result.batchId]);
  const qrHint = qrArchiveHint(result.count);
  const first = result.tokens[0];
  const followUp =
    type === "url" ? (
      <Button variant="flat" color="primary" onPress={() => navigate("/routing")}>
        去路由配直链
      </Button>
    ) : type === "blank" ? (
      <Button variant="flat" color="primary" onPress={() => navigate("/binding")}>
        去绑定赋义
      </Button>
    ) : first ? (
      <Button variant="flat" color="primary" onPress={() => navigate(codeDetailPath(first))}>
        查看首个码
      </Button>
    ) : null;

  return (
    <section
      ref={panel}
      aria-label="发码结果"
      className="flex flex-col gap-4 rounded-xl border border-success/30 bg-success/[0.06] p-5"
    >
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatTile label="批次" value={<span className="text-base">{result.batchId}</span>} />
        <StatTile label="数量" value={formatCount(result.count)} />
        <StatTile label="序号范围" value={<span className="text-base">{`${result.seqStart}–${result.seqEnd}`}</span>} />
        {result.bound ? (
          <StatTile label="已绑定" value={<span className="text-base">{result.bound}</span>} tone="primary" />
        ) : (
          <StatTile label="状态" value={<span className="text-base">空白</span>} />
        )}
      </div>
      <div className="flex flex-wrap gap-2">
        <Button startContent={<Download size={16} />} isLoading={busy("csv")} onPress={() => onExport("csv")}>
          导出 VDP CSV
        </Button>
        <Button
          startContent={<FileArchive size={16} />}
          isLoading={busy("qr")}
          onPress={() => onExport("qr")}
          aria-describedby={qrHint ? "result-qr-hint" : undefined}
        >
          二维码图包
        </Button>
        {followUp}
      </div>
      {qrHint ? (
        <p id="result-qr-hint" className="text-xs text-warning-700">
          {qrHint}
        </p>
      ) : null}
      <AlertPair {...message} />
      <div className="flex flex-wrap gap-2" aria-label="本批 token" aria-busy={receiving || undefined}>
        {receiving ? (
          <span role="status" className="flex items-center gap-2 text-sm text-default-600">
            <Spinner size="sm" aria-hidden />
            {`正在接收 ${formatCount(result.count)} 个 token…`}
          </span>
        ) : null}
        {result.tokens.slice(0, INLINE_TOKENS).map((t) => (
          <Tooltip key={t} content="打开码详情">
            <Chip
              as="button"
              variant="bordered"
              className="cursor-pointer font-mono"
              onClick={() => navigate(codeDetailPath(t))}
            >
              {t}
            </Chip>
          </Tooltip>
        ))}
        {result.tokens.length > INLINE_TOKENS ? (
          <Button size="sm" variant="light" startContent={<ListChecks size={14} />} onPress={onShowAll}>
            {`查看全部 ${result.tokens.length} 个`}
          </Button>
        ) : null}
      </div>
    </section>
  );
}
