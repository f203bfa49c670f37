// Queries and actions of the binding workbench. The batch list is one cached
// query shared by the batch task and the activation overview; the SKU list
// one shared by the target picker and the serial and product tasks.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { batchKeys, batchQueries, bindBatch } from "../../../api/batches";
import { bindCode, codeKeys, codeQueries, rebindCode, voidCode, type Code } from "../../../api/codes";
import { domainQueries } from "../../../api/domains";
import {
  createDefaultSku,
  createProduct,
  deleteProduct,
  productKeys,
  productQueries,
  type Sku,
} from "../../../api/products";
import { importSerialItems, serialKeys, serialQueries, type ImportRow } from "../../../api/serialization";
import { errorText, useAction } from "../../../kit";
import { newSkuCode, toBindTarget, type PreviewTarget, type TargetForm } from "./target";

/** Everything a binding change can move: the codes and the batches' counts. */
const BOUND = [codeKeys.all, batchKeys.all];

export type Task = "batch" | "serial" | "single" | "product";

export interface Prefill {
  target?: TargetForm;
  token?: string;
}

/** The chosen task, its prefill and the preview beside it. */
export function useWorkbench() {
  const client = useQueryClient();
  const [task, setTask] = useState<Task>("batch");
  // Bumped on every switch so the task starts afresh with its prefill.
  const [session, setSession] = useState(0);
  const [prefill, setPrefill] = useState<Prefill>({});
  const [preview, setPreview] = useState<{ target: PreviewTarget | null; token?: string }>({ target: null });

  const switchTo = (next: Task, fill: Prefill = {}, reloadOverview = false) => {
    setTask(next);
    setPrefill(fill);
    setPreview({ target: null });
    setSession((s) => s + 1);
    if (reloadOverview) void client.invalidateQueries({ queryKey: batchKeys.list() });
  };
  const onPreview = useCallback((target: PreviewTarget | null, token?: string) => setPreview({ target, token }), []);
  return { task, session, prefill, preview, switchTo, onPreview };
}

export const useBatches = () => useQuery(batchQueries.list());

/** Statistics of the chosen batch (none chosen: nothing is asked). */
export const useBatchStats = (batchId: string) => useQuery({ ...batchQueries.stats(batchId), enabled: batchId !== "" });

export const useSkus = () => useQuery(productQueries.skus());

export const useDomains = () => useQuery(domainQueries.list());

export const useSerialItems = (skuId: string) => useQuery({ ...serialQueries.items(skuId), enabled: skuId !== "" });

const toLabel = (target: TargetForm) => (target.label ? ` → ${target.label}` : "");

export function useBindBatch() {
  return useAction({
    run: ({ batchId, target }: { batchId: string; target: TargetForm }) => bindBatch(batchId, toBindTarget(target)),
    invalidates: BOUND,
    success: ({ bound }, { target }) => `已整批绑定:本批 ${bound} 个空白码已就绪${toLabel(target)}。`,
  });
}

/** Creates a product with its default SKU on the spot; the caller shows a refusal itself. */
/** A product made on the spot whose default SKU was refused: retried or removed by the user. */
export interface OrphanProduct {
  productId: string;
  name: string;
  error: string;
}

export type CreateSkuOp =
  | { kind: "create"; name: string }
  | { kind: "retrySku"; orphan: OrphanProduct }
  | { kind: "delete"; orphan: OrphanProduct };

export type CreateSkuOutcome = { sku: Sku; name: string } | { orphan: OrphanProduct } | { deleted: true };

async function withDefaultSku(productId: string, name: string): Promise<CreateSkuOutcome> {
  try {
    return { sku: await createDefaultSku(productId, { skuName: name, skuCode: newSkuCode(name) }), name };
  } catch (e) {
    // The product exists: keep it in view so it is not left behind unnoticed.
    return { orphan: { productId, name, error: errorText(e) } };
  }
}

export function useCreateSku() {
  return useAction({
    run: async (op: CreateSkuOp): Promise<CreateSkuOutcome> => {
      switch (op.kind) {
        case "create":
          return withDefaultSku((await createProduct(op.name)).id, op.name);
        case "retrySku":
          return withDefaultSku(op.orphan.productId, op.orphan.name);
        case "delete":
          await deleteProduct(op.orphan.productId);
          return { deleted: true };
      }
    },
    // The new SKU is chosen at once; the select names it when the new list arrives.
    invalidates: [productKeys.all],
    silent: true,
  });
}

/** The import table sent as a check (`dryRun`) or for real. */
export interface ImportSend {
  skuId: string;
  rows: ImportRow[];
  dryRun: boolean;
}

export function useImport(dryRun: boolean) {
  return useAction({
    run: (v: Omit<ImportSend, "dryRun">) => importSerialItems(v.skuId, v.rows, dryRun),
    // A check changes nothing; an import binds codes and adds items.
    invalidates: dryRun ? [] : [...BOUND, serialKeys.all],
    success: dryRun
      ? undefined
      : (answer) =>
          `导入完成:成功绑定 ${answer.bound} 个一物一码${answer.errors.length ? `,${answer.errors.length} 行有问题(见下)` : ""}。`,
  });
}

/**
 * The code the single task works on. Every load is numbered: the form is
 * seeded once per load, from the first settled answer to it, and a write's
 * answer replaces the record without reseeding the form.
 */
export function useLoadedCode(prefillToken?: string) {
  const [request, setRequest] = useState({ token: prefillToken?.trim() ?? "", n: prefillToken?.trim() ? 1 : 0 });
  const code = useQuery({ ...codeQueries.detail(request.token), enabled: request.token !== "" });
  const { refetch } = code;
  const load = useCallback(
    (raw: string) => {
      const token = raw.trim();
      if (!token) return;
      if (token === request.token) void refetch();
      setRequest({ token, n: request.n + 1 });
    },
    [request, refetch],
  );
  /** The record once the newest load has settled (not while it is being read again). */
  const settled = code.data && !code.isFetching ? code.data : undefined;
  return { request, code, settled, load };
}

export function useCodeActions(requested: string) {
  const client = useQueryClient();
  // The platform answers with the updated record: show it at once.
  const replace = (updated: Code) => client.setQueryData(codeKeys.detail(requested), updated);
  const bind = useAction({
    run: ({ code, target }: { code: Code; target: TargetForm }) =>
      (code.status === "assigned" ? rebindCode : bindCode)(code.token, toBindTarget(target)),
    invalidates: BOUND,
    success: (_r, { code, target }) =>
      `${code.status === "assigned" ? "改绑成功,码已就绪" : "绑定成功,码已就绪"}${toLabel(target)}。码不用重印,改动即时生效。`,
    onSuccess: replace,
  });
  const voiding = useAction({
    run: (code: Code) => voidCode(code.token),
    invalidates: BOUND,
    success: "已作废。",
    onSuccess: replace,
  });
  return { bind, voiding };
}
