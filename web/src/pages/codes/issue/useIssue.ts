// Queries and actions of the issue page.
import { useMutation, useMutationState, useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";
import {
  batchKeys,
  batchQueries,
  exportBatchCsv,
  exportBatchQr,
  issueBatch,
  type IssueRequest,
  type IssueResult,
} from "../../../api/batches";
import { codeKeys, codeQueries } from "../../../api/codes";
import { domainQueries } from "../../../api/domains";
import { segmentKeys, segmentQueries, setSegmentStatus, updateSegment, type SegmentEdit } from "../../../api/segments";
import { saveBlob, saveText, useAction, useAlertPair } from "../../../kit";
import type { CodeType } from "../shared/codeTypes";
import { scanDomainOptions } from "../shared/domains";
import { issueBody, type IssueFormState } from "./form";
import { IdempotencyKeys } from "./idempotency";

export function useBatches() {
  return useQuery(batchQueries.list());
}

/** The segments; a failed load counts as none (the form then offers a new segment). */
export function useSegments() {
  const query = useQuery(segmentQueries.list());
  // undefined while the first answer is out: the form's choice is not settled yet.
  const list = query.isPending && !query.isError ? undefined : (query.data ?? []);
  return { list, all: list ?? [] };
}

/** The scan domains a code may carry; a failed load leaves the platform default alone. */
export function useScanDomains() {
  const { data } = useQuery(domainQueries.list());
  return useMemo(() => scanDomainOptions(data ?? []), [data]);
}

export function useBatchStats(batchId: string) {
  return useQuery(batchQueries.stats(batchId));
}

export interface IssuedBatch {
  value: IssueResult;
  type: CodeType;
  /** Only the answer's head is in: the tokens are still arriving. */
  receiving?: boolean;
}

/**
 * Issues a batch from the form. A retry of the same form reuses its
 * idempotency key, so a lost answer never makes a second batch; the history,
 * the segments (counts, a new one) and code lists are read again afterwards.
 */
export function useIssueBatch(onIssued: (sent: IssueFormState) => void) {
  const [keys] = useState(() => new IdempotencyKeys());
  const [result, setResult] = useState<IssuedBatch | null>(null);
  const action = useAction({
    // The panel shows from the answer's head (batch, count, range); the tokens follow.
    run: ({ req, type }: { req: IssueRequest; type: CodeType }) =>
      issueBatch(req, (head) => setResult({ value: { ...head, tokens: [] }, type, receiving: true })),
    invalidates: [batchKeys.all, segmentKeys.all, codeKeys.lists()],
  });

  const issue = async (form: IssueFormState) => {
    const body = issueBody(form);
    setResult(null);
    const value = await action.perform({
      req: { ...body, idempotencyKey: keys.keyFor(JSON.stringify(body)) },
      type: form.type,
    });
    if (!value) {
      // The rest of the answer never came: no half result stays on screen (a retry
      // reuses the key, so it answers with the same batch).
      setResult(null);
      return;
    }
    keys.succeeded();
    setResult({ value, type: form.type });
    onIssued(form);
  };

  return { issue, result, busy: action.busy, alerts: action.alerts };
}

export type ExportKind = "csv" | "qr";
interface ExportVars {
  batchId: string;
  kind: ExportKind;
  domain: string;
}

const EXPORT_KEY = [...batchKeys.all, "export"] as const;

async function download({ batchId, kind, domain }: ExportVars): Promise<string> {
  if (kind === "csv") {
    const { csv } = await exportBatchCsv(batchId);
    saveText(csv, `quorin-batch-${batchId}.csv`);
    return `批次 ${batchId} 的 CSV 已开始下载。`;
  }
  saveBlob(await exportBatchQr(batchId, domain), `quorin-qr-${batchId}.zip`);
  return `批次 ${batchId} 的二维码图包(${domain})已开始下载。`;
}

/** CSV and QR archive downloads of batches; several may run at once, each with its own spinner. */
export function useExports(domain: string) {
  const alerts = useAlertPair();
  const { mutateAsync } = useMutation({ mutationKey: EXPORT_KEY, mutationFn: download });
  const running = useMutationState({
    filters: { mutationKey: EXPORT_KEY, status: "pending" },
    select: (m) => m.state.variables as ExportVars,
  });
  const { report, fail, clear } = alerts;

  const run = useCallback(
    (batchId: string, kind: ExportKind) => {
      clear();
      void mutateAsync({ batchId, kind, domain }).then(report, fail);
    },
    [mutateAsync, domain, report, fail, clear],
  );
  const busy = useCallback(
    (batchId: string, kind: ExportKind) => running.some((v) => v.batchId === batchId && v.kind === kind),
    [running],
  );
  return { run, busy, message: alerts.props, clear };
}

type Outcome = Pick<ReturnType<typeof useAlertPair>, "report" | "fail" | "clear">;

/** Saving, archiving and restoring one segment; outcomes go to the drawer's alert. */
export function useSegmentActions(prefix: string, outcome: Outcome) {
  const shared = {
    invalidates: [segmentKeys.all],
    silent: true,
    onError: (e: unknown) => outcome.fail(e),
  };
  const save = useAction({
    ...shared,
    run: (edit: SegmentEdit) => updateSegment(prefix, edit),
    onSuccess: () => outcome.report(`号段 ${prefix} 已保存。`),
  });
  const status = useAction({
    ...shared,
    run: (to: "archived" | "active") => setSegmentStatus(prefix, to),
    onSuccess: (_s, to) =>
      outcome.report(to === "archived" ? `号段 ${prefix} 已归档(停止发码)。` : `号段 ${prefix} 已恢复。`),
  });
  return {
    save: (edit: SegmentEdit) => {
      outcome.clear();
      void save.perform(edit);
    },
    setStatus: (to: "archived" | "active") => {
      outcome.clear();
      void status.perform(to);
    },
    saving: save.busy,
    changingStatus: status.busy,
  };
}

/** Looks a single code up; asking again for the same token reads it again. */
export function useLookup() {
  const [asked, setAsked] = useState("");
  const query = useQuery({ ...codeQueries.detail(asked), enabled: asked !== "" });
  const { refetch } = query;
  const lookUp = (token: string) => {
    const t = token.trim();
    if (!t) return;
    if (t === asked) void refetch();
    else setAsked(t);
  };
  return { lookUp, code: query.isError ? undefined : query.data, error: query.error, busy: query.isFetching };
}
