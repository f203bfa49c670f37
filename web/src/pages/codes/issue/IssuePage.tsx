import { Alert } from "@heroui/react";
import { useState } from "react";
import type { Batch } from "../../../api/batches";
import { PageFrame } from "../../../kit";
import { DEFAULT_SCAN_DOMAIN, sampleToken } from "../shared/links";
import { BatchDrawer } from "./BatchDrawer";
import { HistoryCard } from "./HistoryCard";
import { IssueForm } from "./IssueForm";
import { INITIAL_FORM, afterIssue, chosenPrefix, settledForm, type IssueFormState } from "./form";
import { LookupCard } from "./LookupCard";
import { PreviewCard } from "./PreviewCard";
import { ResultPanel } from "./ResultPanel";
import { SegmentDrawer } from "./SegmentDrawer";
import { TokenDrawer } from "./TokenDrawer";
import { useBatches, useExports, useIssueBatch, useScanDomains, useSegments } from "./useIssue";

const DESCRIPTION =
  "给商品批量生成专属二维码:选好用途,一键生成可下载、可打印的码。消费者扫码即可验真、溯源、领券复购。";

export default function IssuePage() {
  const batches = useBatches();
  const segments = useSegments();
  const domains = useScanDomains();
  const [draft, setForm] = useState<IssueFormState>(INITIAL_FORM);
  const form = settledForm(draft, segments.list);
  const [domain, setDomain] = useState(DEFAULT_SCAN_DOMAIN);
  const [tokensOpen, setTokensOpen] = useState(false);
  const [openBatch, setOpenBatch] = useState<Batch | null>(null);
  const [segmentsOpen, setSegmentsOpen] = useState(false);
  const exports = useExports(domain);
  const issuing = useIssueBatch((sent) => setForm((f) => afterIssue(f, sent)));
  const result = issuing.result;
  // Each action starts with a clean slate: an export clears the issue's error and the other way round.
  const exportBatch = (batchId: string, kind: "csv" | "qr") => {
    issuing.alerts.clear();
    exports.run(batchId, kind);
  };

  const prefix = chosenPrefix(form);
  const previewToken = result?.value.tokens[0] ?? sampleToken(prefix);

  return (
    <PageFrame title="发码" description={DESCRIPTION}>
      {/* Always mounted, so the outcome of each issue is read out when it arrives. */}
      <div role="status" className="sr-only">
        {result ? `已生成 ${result.value.count} 个码,批次 ${result.value.batchId}` : ""}
      </div>
      <div className="grid grid-cols-1 gap-6 xl:grid-cols-[minmax(0,2fr)_minmax(280px,1fr)]">
        <div className="flex min-w-0 flex-col gap-6">
          <IssueForm
            form={form}
            onChange={setForm}
            segments={segments.all}
            domains={domains}
            domain={domain}
            onDomainChange={setDomain}
            issuing={issuing.busy}
            onIssue={() => {
              exports.clear();
              void issuing.issue(form);
            }}
            onManageSegments={() => setSegmentsOpen(true)}
          />
          {issuing.alerts.props.error ? (
            <Alert color="danger" title={issuing.alerts.props.error} isClosable onClose={issuing.alerts.clear} />
          ) : null}
          {result ? (
            <ResultPanel
              result={result.value}
              type={result.type}
              receiving={result.receiving}
              busy={(kind) => exports.busy(result.value.batchId, kind)}
              onExport={(kind) => exportBatch(result.value.batchId, kind)}
              message={exports.message}
              onShowAll={() => setTokensOpen(true)}
            />
          ) : null}
        </div>
        <PreviewCard
          token={previewToken}
          isReal={!!result?.value.tokens[0]}
          prefix={prefix}
          type={form.type}
          domain={domain}
        />
      </div>
      <HistoryCard
        batches={batches}
        onOpen={setOpenBatch}
        onExport={(b, kind) => exportBatch(b.batchId, kind)}
        message={result ? undefined : exports.message}
      />
      <LookupCard />
      {result ? (
        <TokenDrawer
          isOpen={tokensOpen}
          onClose={() => setTokensOpen(false)}
          batchId={result.value.batchId}
          tokens={result.value.tokens}
        />
      ) : null}
      <BatchDrawer
        batch={openBatch}
        onClose={() => setOpenBatch(null)}
        onExport={(b, kind) => exportBatch(b.batchId, kind)}
        busy={exports.busy}
      />
      <SegmentDrawer isOpen={segmentsOpen} onClose={() => setSegmentsOpen(false)} segments={segments.all} />
    </PageFrame>
  );
}
