import { Alert } from "@heroui/react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { issueBatch, listBatches, type Batch, type IssueResult } from "../../../api/batches";
import { listDomains, type CustomDomain } from "../../../api/domains";
import { listSegments, type Segment } from "../../../api/segments";
import { PageFrame, errorText } from "../../../kit";
import type { CodeType } from "../shared/codeTypes";
import { scanDomainOptions } from "../shared/domains";
import { DEFAULT_SCAN_DOMAIN, sampleToken } from "../shared/links";
import { BatchDrawer } from "./BatchDrawer";
import { HistoryCard } from "./HistoryCard";
import { IdempotencyKeys } from "./idempotency";
import { IssueForm } from "./IssueForm";
import { INITIAL_FORM, chosenPrefix, issueBody, type IssueFormState } from "./form";
import { LookupCard } from "./LookupCard";
import { PreviewCard } from "./PreviewCard";
import { ResultPanel } from "./ResultPanel";
import { SegmentDrawer } from "./SegmentDrawer";
import { settleSegmentChoice } from "./segment";
import { TokenDrawer } from "./TokenDrawer";
import { useExports } from "./useExports";

const DESCRIPTION =
  "给商品批量生成专属二维码:选好用途,一键生成可下载、可打印的码。消费者扫码即可验真、溯源、领券复购。";

export default function IssuePage() {
  const [form, setForm] = useState<IssueFormState>(INITIAL_FORM);
  const [segments, setSegments] = useState<Segment[]>([]);
  const [domains, setDomains] = useState<CustomDomain[]>([]);
  const [domain, setDomain] = useState(DEFAULT_SCAN_DOMAIN);
  const [batches, setBatches] = useState<Batch[]>([]);
  const [batchState, setBatchState] = useState<{ loading: boolean; error?: string }>({ loading: true });
  const [issuing, setIssuing] = useState(false);
  const [issueError, setIssueError] = useState("");
  const [result, setResult] = useState<{ value: IssueResult; type: CodeType } | null>(null);
  const [tokensOpen, setTokensOpen] = useState(false);
  const [openBatch, setOpenBatch] = useState<Batch | null>(null);
  const [segmentsOpen, setSegmentsOpen] = useState(false);
  const [keys] = useState(() => new IdempotencyKeys());
  const exports = useExports(domain);

  const loadBatches = useCallback(async () => {
    setBatchState({ loading: true });
    try {
      setBatches(await listBatches());
      setBatchState({ loading: false });
    } catch (e) {
      setBatchState({ loading: false, error: errorText(e) });
    }
  }, []);

  // Segment and domain failures are silent: the lists stay empty.
  const loadSegments = useCallback(async (select?: string) => {
    let list: Segment[] = [];
    try {
      list = await listSegments();
    } catch {
      list = [];
    }
    setSegments(list);
    setForm((f) => {
      // Just issued under a new segment: leave new-segment mode on it.
      if (select !== undefined) return { ...f, newMode: false, newPrefix: "", newName: "", selectedPrefix: select };
      const settled = settleSegmentChoice(list, f.selectedPrefix);
      return { ...f, selectedPrefix: settled.selected, newMode: f.newMode || settled.newMode };
    });
  }, []);

  useEffect(() => {
    void loadBatches();
    void loadSegments();
    listDomains().then(setDomains, () => setDomains([]));
  }, [loadBatches, loadSegments]);

  const domainOptions = useMemo(() => scanDomainOptions(domains), [domains]);

  const issue = async () => {
    const body = issueBody(form);
    // Same form, same key: a retry after a lost answer gets the batch already made.
    const idempotencyKey = keys.keyFor(JSON.stringify(body));
    const type = form.type;
    const wasNew = form.newMode;
    setIssuing(true);
    setIssueError("");
    setResult(null);
    exports.clearMessage();
    try {
      const value = await issueBatch({ ...body, idempotencyKey });
      keys.succeeded();
      setResult({ value, type });
      await Promise.all([loadBatches(), loadSegments(wasNew ? body.segmentPrefix : undefined)]);
    } catch (e) {
      setIssueError(errorText(e));
    } finally {
      setIssuing(false);
    }
  };

  const prefix = chosenPrefix(form);
  const previewToken = result?.value.tokens[0] ?? sampleToken(prefix);

  return (
    <PageFrame title="发码" description={DESCRIPTION}>
      <div className="grid grid-cols-1 gap-6 xl:grid-cols-[minmax(0,2fr)_minmax(280px,1fr)]">
        <div className="flex min-w-0 flex-col gap-6">
          <IssueForm
            form={form}
            onChange={setForm}
            segments={segments}
            domains={domainOptions}
            domain={domain}
            onDomainChange={setDomain}
            issuing={issuing}
            onIssue={issue}
            onManageSegments={() => setSegmentsOpen(true)}
          />
          {issueError ? <Alert color="danger" title={issueError} isClosable onClose={() => setIssueError("")} /> : null}
          {result ? (
            <ResultPanel
              result={result.value}
              type={result.type}
              busy={(kind) => exports.busy(result.value.batchId, kind)}
              onExport={(kind) => exports.run(result.value.batchId, kind)}
              message={exports.message}
              onCloseMessage={exports.clearMessage}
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
        isLoading={batchState.loading}
        error={batchState.error}
        onRetry={loadBatches}
        onOpen={setOpenBatch}
        onExport={(b, kind) => exports.run(b.batchId, kind)}
        message={result ? undefined : exports.message}
        onCloseMessage={exports.clearMessage}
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
        onExport={(b, kind) => exports.run(b.batchId, kind)}
        busy={exports.busy}
      />
      <SegmentDrawer
        isOpen={segmentsOpen}
        onClose={() => setSegmentsOpen(false)}
        segments={segments}
        onChanged={() => loadSegments()}
      />
    </PageFrame>
  );
}
