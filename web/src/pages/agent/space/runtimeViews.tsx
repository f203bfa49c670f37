// The runtime views as tabs of the space, and the scheduled jobs' actions,
// over the gateway client.
import { useMemo } from "react";
import type { GatewayClient } from "../gateway/client";
import type { CronRun, JobActions } from "./CronJobs";
import { ApprovalsView, ConfigView, LogsView, UsageView, type GatewayCall } from "./RuntimePanels";

export type RuntimeView = "approvals" | "config" | "usage" | "logs";
export const RUNTIME_VIEWS: RuntimeView[] = ["approvals", "config", "usage", "logs"];
export const RUNTIME_VIEW_KEYS: Record<RuntimeView, string> = {
  approvals: "tabs.approvals",
  config: "tabs.config",
  usage: "tabs.usage",
  logs: "tabs.logs",
};

const callOf =
  (client: GatewayClient | null): GatewayCall =>
  <T,>(method: string, params: Record<string, unknown> = {}) =>
    client ? client.call<T>(method, params) : Promise.reject(new Error("ws not open"));

export function jobActions(client: GatewayClient | null): JobActions {
  const call = callOf(client);
  return {
    update: (id, patch) => call("cron.update", { id, patch }).then(() => undefined),
    remove: (id) => call("cron.remove", { id }).then(() => undefined),
    run: (id) => call<CronRun>("cron.run", { id }),
    runs: (id) => call<{ runs?: CronRun[] }>("cron.runs", { id }).then((r) => r?.runs ?? []),
  };
}

export function RuntimeViewPane({
  view,
  client,
  sessionKey,
}: {
  view: string;
  client: GatewayClient | null;
  sessionKey: string | null;
}) {
  // One function per client: the views reload when it changes, not on every render.
  const call = useMemo(() => callOf(client), [client]);
  switch (view) {
    case "approvals":
      return <ApprovalsView call={call} />;
    case "config":
      return <ConfigView call={call} />;
    case "usage":
      return <UsageView call={call} />;
    case "logs":
      return <LogsView call={call} sessionKey={sessionKey} />;
    default:
      return null;
  }
}
