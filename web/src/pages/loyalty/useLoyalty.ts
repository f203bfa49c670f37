// Queries and actions of the loyalty page. Each tab reports to its own alert
// pair. Gift cards never enter a query or the mutation cache: their codes
// spend money, so the rows live only in this page's state.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import {
  configureEarnAction,
  createCatalogItem,
  deleteCatalogItem,
  deleteEarnAction,
  deliverGiftCard,
  editCatalogItem,
  issueGiftCard,
  issueGiftCardBatch,
  lookUpGiftCard,
  loyaltyKeys,
  loyaltyQueries,
  shelveCatalogItem,
  switchEarnAction,
  voidGiftCard,
  type CatalogDraft,
  type CatalogItem,
  type EarnAction,
  type EarnActionConfig,
  type GiftCardIssueRequest,
} from "@/api/loyalty";
import { reportKeys, reportQueries } from "@/api/reports";
import { useAction, useAlertPair, usePrivateAction } from "@/kit";
import { maskCode, mergeVoid, upsertCard, type CardRow } from "./loyalty-logic";

type Outcome = ReturnType<typeof useAlertPair>;

/** The overview's figures: points, and the reports' gift cards and redemptions (both fail silently). */
export function useOverview() {
  return {
    points: useQuery(loyaltyQueries.summary()),
    reports: useQuery(reportQueries.summary()),
  };
}

/** A write of a tab: its outcome in the tab's alert pair. */
function useTabAction<V, R>(
  outcome: Outcome,
  run: (v: V) => Promise<R>,
  invalidates: readonly (readonly unknown[])[],
  success: (v: V) => string,
  onSuccess?: () => void,
) {
  return useAction({
    run,
    invalidates,
    silent: true,
    onSuccess: (_r, v) => {
      outcome.report(success(v));
      onSuccess?.();
    },
    onError: (e) => outcome.fail(e),
  });
}

export function useEarnActions() {
  const alerts = useAlertPair();
  const list = useQuery(loyaltyQueries.earnActions());
  const keys = [loyaltyKeys.earnActions()];
  const configure = useTabAction(
    alerts,
    (c: EarnActionConfig) => configureEarnAction(c),
    keys,
    (c) => `已配置动作 ${c.action}(+${c.points} 分)`,
  );
  const flip = useTabAction(
    alerts,
    (a: EarnAction) => switchEarnAction(a.action, !a.enabled),
    keys,
    (a) => (a.enabled ? `已停用动作 ${a.action}` : `已启用动作 ${a.action}`),
  );
  const remove = useTabAction(
    alerts,
    (a: EarnAction) => deleteEarnAction(a.action),
    keys,
    (a) => `已删除动作 ${a.action}`,
  );
  return { list, alerts, configure, flip, remove };
}

export function useCatalog(onCreated: () => void) {
  const alerts = useAlertPair();
  const list = useQuery(loyaltyQueries.catalog());
  const keys = [loyaltyKeys.catalog()];
  const create = useTabAction(
    alerts,
    (d: CatalogDraft) => createCatalogItem(d),
    keys,
    (d) => `已建标的 ${d.name}`,
    onCreated,
  );
  const shelve = useTabAction(
    alerts,
    (i: CatalogItem) => shelveCatalogItem(i.id, !i.enabled),
    keys,
    (i) => (i.enabled ? `已下架 ${i.name}` : `已上架 ${i.name}`),
  );
  const remove = useTabAction(
    alerts,
    (i: CatalogItem) => deleteCatalogItem(i.id),
    keys,
    (i) => `已删除标的 ${i.name}`,
  );
  return { list, alerts, create, shelve, remove };
}

/** The edit dialog's save: its failure stays in the dialog (the caller keeps it open). */
export function useCatalogEdit() {
  return useAction({
    // True once saved, whatever the answer's body (perform gives undefined only on failure).
    run: async ({ id, name, costPoints }: { id: string; name: string; costPoints: number }) => {
      await editCatalogItem(id, { name, costPoints });
      return true as const;
    },
    invalidates: [loyaltyKeys.catalog()],
    // A refused save may still mean the item changed or is gone.
    invalidateOnFailure: true,
  });
}

/** Gift cards: the rows, the one-time value to show, and the five calls. */
export function useGiftCards() {
  const alerts = useAlertPair();
  const [rows, setRows] = useState<CardRow[]>([]);
  const [reveal, setReveal] = useState<{ label: string; value: string } | null>(null);
  const seq = useRef(0);
  const add = useCallback(
    (row: Omit<CardRow, "rowId">) => setRows((r) => upsertCard(r, { ...row, rowId: `card-${++seq.current}` })),
    [],
  );
  // Card counts and balances feed the overview tiles.
  const touched = [reportKeys.summary()];

  const issue = usePrivateAction({
    alerts,
    run: (req: GiftCardIssueRequest) => issueGiftCard(req),
    invalidates: touched,
    success: (card) => `已发卡:${maskCode(card.code)}`,
    onSuccess: (card) => {
      add({ code: card.code, balance: card.balance, currency: card.currency, status: card.status, __src: "发卡" });
      setReveal({ label: "新礼品卡卡号", value: card.code });
    },
  });
  const batch = usePrivateAction({
    alerts,
    run: (req: GiftCardIssueRequest & { count: number }) => issueGiftCardBatch(req),
    invalidates: touched,
    success: (r) => `已发 ${r.issued} 张`,
    onSuccess: (r, req) => {
      for (const code of [...r.codes].reverse()) {
        add({ code, balance: req.balance, currency: req.currency, status: "active", __src: "批量" });
      }
      setReveal({ label: "本批卡号(可复制)", value: r.codes.join("\n") });
    },
  });
  const lookUp = usePrivateAction({
    alerts,
    run: (code: string) => lookUpGiftCard(code.trim()),
    onSuccess: (card) =>
      add({ code: card.code, balance: card.balance, currency: card.currency, status: card.status, __src: "查询" }),
  });
  const deliver = usePrivateAction({
    alerts,
    run: (row: CardRow) => deliverGiftCard(row.code),
    invalidates: touched,
    success: (_r, row) => `已送达 ${maskCode(row.code)}`,
  });
  const voiding = usePrivateAction({
    alerts,
    run: (row: CardRow) => voidGiftCard(row.code),
    invalidates: touched,
    success: (_r, row) => `已作废 ${maskCode(row.code)}`,
    onSuccess: (answer, row) => setRows((rs) => rs.map((r) => (r.code === row.code ? mergeVoid(r, answer) : r))),
  });
  return { rows, alerts, reveal, closeReveal: () => setReveal(null), issue, batch, lookUp, deliver, voiding };
}
