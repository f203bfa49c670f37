// Queries and actions of the integrations page.
import { useQuery } from "@tanstack/react-query";
import { addAllowlistDomain, allowlistKeys, allowlistQueries, removeAllowlistDomain } from "../../api/allowlist";
import {
  addConnection,
  deleteConnection,
  installUrl,
  integrationKeys,
  integrationQueries,
  setConnectionStatus,
  type ConnectionStatus,
} from "../../api/integrations";
import { httpUrl, useAction, useAlertPair } from "../../kit";

type Outcome = ReturnType<typeof useAlertPair>;

export function useConnections() {
  return useQuery(integrationQueries.connections());
}

export function useAllowlist() {
  return useQuery(allowlistQueries.list());
}

function useChange<V, R>(
  outcome: Outcome,
  run: (v: V) => Promise<R>,
  success: (r: R, v: V) => string,
  invalidate = true,
) {
  const action = useAction({
    run,
    invalidates: invalidate ? [integrationKeys.all] : [],
    silent: true,
    onSuccess: (r, v) => outcome.report(success(r, v)),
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
 * Opens the store's authorisation page in a new window without opener access,
 * and only when the platform answered an http(s) address.
 */
async function openInstall({ platform, shop }: { platform: string; shop: string }) {
  const { url } = await installUrl(platform, shop.trim());
  const safe = httpUrl(url);
  if (!safe) throw new Error("授权地址不是 http(s) 地址,已拒绝打开");
  window.open(safe, "_blank", "noopener,noreferrer");
}

export function useConnectionActions(outcome: Outcome) {
  return {
    add: useChange(
      outcome,
      ({ platform, shop }: { platform: string; shop: string }) => addConnection({ platform, shopDomain: shop.trim() }),
      () => "连接已添加(默认未连接)",
    ),
    install: useChange(outcome, openInstall, () => "已打开授权页;完成安装后回到此页刷新即见「已连接」", false),
    mark: useChange(
      outcome,
      ({ id, status }: { id: string; status: ConnectionStatus }) => setConnectionStatus(id, status),
      (_r, v) => (v.status === "connected" ? "已标记为已连接(占位,真实 OAuth 待凭证)" : "已标记为未连接"),
    ),
    remove: useChange(
      outcome,
      (id: string) => deleteConnection(id),
      () => "连接已删除",
    ),
  };
}

/** Allowlist changes, reported in the panel's own alert pair; a refused removal is an error. */
export function useAllowlistActions() {
  const alerts = useAlertPair();
  const add = useAction({
    run: (domain: string) => addAllowlistDomain(domain),
    invalidates: [allowlistKeys.all],
    silent: true,
    onSuccess: (_r, domain) => alerts.report(`已加入白名单:${domain}`),
    onError: (e) => alerts.fail(e),
  });
  const remove = useAction({
    run: (domain: string) => removeAllowlistDomain(domain),
    invalidates: [allowlistKeys.all],
    invalidateOnFailure: true,
    silent: true,
    onSuccess: (_r, domain) => alerts.report(`已移出:${domain}`),
    onError: (e) => alerts.fail(e),
  });
  return {
    alerts,
    add: { busy: add.busy, perform: (d: string) => (alerts.clear(), add.perform(d)) },
    remove: { busy: remove.busy, perform: (d: string) => (alerts.clear(), remove.perform(d)) },
  };
}
