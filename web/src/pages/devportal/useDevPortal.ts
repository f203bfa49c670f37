// Queries and actions of the developer page. Every change reports to the
// page's one alert pair and refreshes the whole family; a drawer's save keeps
// the drawer open with its input and shows its failure inside it.
import { useQuery } from "@tanstack/react-query";
import {
  deleteWebhook,
  devportalKeys,
  devportalQueries,
  editWebhook,
  issueApiKey,
  issuePublishableKey,
  registerWebhook,
  retryDelivery,
  revokeApiKey,
  revokePublishableKey,
  setOrigins,
  setQuota,
  testWebhook,
  type KeyMode,
  type WebhookRequest,
} from "../../api/devportal";
import { errorText, useAction, useAlertPair } from "../../kit";

type Outcome = ReturnType<typeof useAlertPair>;

/** The three lists, loaded together and failing together. */
export function useDevPortalLists() {
  const apiKeys = useQuery(devportalQueries.apiKeys());
  const publishableKeys = useQuery(devportalQueries.publishableKeys());
  const webhooks = useQuery(devportalQueries.webhooks());
  const all = [apiKeys, publishableKeys, webhooks];
  const failed = all.find((q) => q.isError);
  return {
    apiKeys: apiKeys.data ?? [],
    publishableKeys: publishableKeys.data ?? [],
    webhooks: webhooks.data ?? [],
    isLoading: !failed && all.some((q) => q.isPending),
    error: failed ? errorText(failed.error) : undefined,
    retry: () => {
      for (const q of all) void q.refetch();
    },
  };
}

const FAMILY = [devportalKeys.all];

/** A page-level change: clears the page's alerts first, reports its outcome there. */
function usePageAction<V>(outcome: Outcome, run: (v: V) => Promise<unknown>, success: string) {
  const action = useAction({
    run,
    invalidates: FAMILY,
    silent: true,
    onSuccess: () => outcome.report(success),
    onError: (e) => outcome.fail(e),
  });
  return {
    busy: action.busy,
    perform: (v: V) => {
      outcome.clear();
      return action.perform(v);
    },
  };
}

/**
 * Issues keys. The secret goes straight to `show` (the page's own state for
 * the one-time dialog): the action resolves with `true` only, so the
 * mutation cache never holds it.
 */
export function useIssue(outcome: Outcome, show: (kind: "api" | "pk", secret: string, mode?: KeyMode) => void) {
  const api = useAction({
    run: async (req: { scopes: string[]; label: string; mode: KeyMode }) => {
      show("api", (await issueApiKey(req)).key, req.mode);
      return true;
    },
    invalidates: FAMILY,
    silent: true,
    onError: (e) => outcome.fail(e),
  });
  const pk = useAction({
    run: async (req: { label: string; allowedOrigins: string[] }) => {
      show("pk", (await issuePublishableKey(req)).key);
      return true;
    },
    invalidates: FAMILY,
    silent: true,
    onError: (e) => outcome.fail(e),
  });
  return {
    apiKey: { busy: api.busy, perform: (v: Parameters<typeof api.perform>[0]) => (outcome.clear(), api.perform(v)) },
    publishableKey: {
      busy: pk.busy,
      perform: (v: Parameters<typeof pk.perform>[0]) => (outcome.clear(), pk.perform(v)),
    },
  };
}

export function usePageActions(outcome: Outcome) {
  return {
    register: usePageAction(outcome, (req: WebhookRequest) => registerWebhook(req), "Webhook 已注册"),
    revokePk: usePageAction(outcome, (id: string) => revokePublishableKey(id), "publishable key 已吊销"),
    revokeApiKey: usePageAction(outcome, (id: string) => revokeApiKey(id), "API Key 已吊销"),
    deleteWebhook: usePageAction(outcome, (id: string) => deleteWebhook(id), "Webhook 已删除"),
    test: useTestWebhook(outcome),
  };
}

/** Sends a test event; the page says whether it was delivered. */
function useTestWebhook(outcome: Outcome) {
  const action = useAction({
    run: (id: string) => testWebhook(id),
    invalidates: FAMILY,
    silent: true,
    onSuccess: (d) => {
      if (d.status === "delivered") outcome.report(`测试事件已投递(HTTP ${d.statusCode ?? "—"})`);
      else outcome.fail(`测试事件投递失败(${d.statusCode ? `HTTP ${d.statusCode}` : (d.error ?? d.status)})`);
    },
    onError: (e) => outcome.fail(e),
  });
  return {
    busy: action.busy,
    perform: (id: string) => {
      outcome.clear();
      return action.perform(id);
    },
  };
}

/**
 * A drawer's save: on success the drawer closes and the page reports; on
 * failure the drawer stays open with its input and shows the error itself.
 */
function useDrawerSave<V>(outcome: Outcome, run: (v: V) => Promise<unknown>, success: string, close: () => void) {
  return useAction({
    run,
    invalidates: FAMILY,
    onSuccess: () => {
      close();
      outcome.report(success);
    },
  });
}

export function useDrawerSaves(outcome: Outcome, close: () => void) {
  return {
    origins: useDrawerSave(
      outcome,
      ({ id, origins }: { id: string; origins: string[] }) => setOrigins(id, origins),
      "来源白名单已更新",
      close,
    ),
    webhook: useDrawerSave(
      outcome,
      ({ id, req }: { id: string; req: WebhookRequest }) => editWebhook(id, req),
      "Webhook 已更新",
      close,
    ),
    quota: useDrawerSave(
      outcome,
      ({ id, limit }: { id: string; limit: number }) => setQuota(id, limit),
      "每日配额已更新",
      close,
    ),
  };
}

/** The deliveries of one endpoint, and their redelivery (reported inside the drawer). */
export function useDeliveries(endpointId: string | undefined) {
  const deliveries = useQuery({ ...devportalQueries.deliveries({ endpointId }), enabled: endpointId !== undefined });
  const retry = useAction({
    run: (id: string) => retryDelivery(id),
    invalidates: FAMILY,
    success: "已重投",
  });
  return { deliveries, retry };
}
