// Queries and actions of the access gate page. The policy on the page is a
// copy of the saved one until "保存并发布门禁".
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import {
  addBlocklistRange,
  gateKeys,
  gateQueries,
  listGateTemplates,
  removeBlocklistRange,
  saveGatePolicy,
  simulateGate,
  type GatePolicy,
  type VisitorSignal,
} from "../../api/accessControl";
import { routingKeys } from "../../api/routing";
import { useAction, useAlertPair } from "../../kit";

export const TEMPLATE_NAMES = { strict: "严格", relaxed: "宽松" } as const;

export function useAccessControl() {
  const client = useQueryClient();
  const policy = useQuery(gateQueries.policy());
  const blocklist = useQuery(gateQueries.blocklist());
  const count = useQuery(gateQueries.count());
  const alerts = useAlertPair();

  const [draft, setDraft] = useState<GatePolicy | null>(null);
  const [seen, setSeen] = useState<unknown>(undefined);
  // Each new answer of the saved policy replaces the page's copy.
  if (policy.data && policy.data !== seen) {
    setSeen(policy.data);
    setDraft(structuredClone(policy.data.policy));
  }

  const act = <V, R>(
    run: (v: V) => Promise<R>,
    message: (r: R, v: V) => string | undefined,
    invalidates: readonly (readonly unknown[])[],
  ) => ({
    run,
    silent: true,
    invalidates,
    onError: (e: unknown) => alerts.fail(e),
    onSuccess: (r: R, v: V) => {
      const text = message(r, v);
      if (text) alerts.report(text);
    },
  });

  const applyTemplate = useAction(
    act(
      async (name: keyof typeof TEMPLATE_NAMES) => {
        const templates = await client.fetchQuery({
          queryKey: [...gateKeys.all, "templates"],
          queryFn: ({ signal }) => listGateTemplates(signal),
          staleTime: 0,
        });
        const t = templates[name];
        if (t) setDraft({ ...structuredClone(t), template: name });
        return t;
      },
      (t, name) => (t ? `已套用「${TEMPLATE_NAMES[name]}」模板,记得保存。` : undefined),
      [],
    ),
  );

  const save = useAction(
    act(
      (p: GatePolicy) => saveGatePolicy(p),
      () => "门禁策略已保存并发布到解析面(gate 投影已更新)。挂了门禁的码即刻生效。",
      [gateKeys.policy(), routingKeys.all],
    ),
  );

  const add = useAction(
    act(
      ({ start, label }: { start: string; label: string }) => addBlocklistRange(start, label),
      () => "已加入黑名单。",
      [gateKeys.blocklist()],
    ),
  );

  const remove = useAction(
    act(
      (id: string) => removeBlocklistRange(id),
      () => "已移除。",
      [gateKeys.blocklist()],
    ),
  );

  const simulation = useMutation({ mutationFn: (s: VisitorSignal) => simulateGate(s) });

  const run =
    <V>(perform: (v: V) => Promise<unknown>) =>
    (v: V) => {
      alerts.clear();
      return perform(v);
    };

  return {
    policy,
    blocklist,
    count,
    alerts: alerts.props,
    loadError: policy.error ?? blocklist.error,
    draft,
    setDraft,
    applyTemplate: { busy: applyTemplate.busy, perform: run(applyTemplate.perform) },
    save: { busy: save.busy, perform: run(save.perform) },
    add: { busy: add.busy, perform: run(add.perform) },
    remove: { busy: remove.busy, perform: run(remove.perform) },
    simulation,
    refuseRange: () => alerts.fail(new Error("IP 区间格式非法(支持 CIDR「10.0.0.0/8」或单 IP「1.2.3.4」)。")),
    simulate: (s: VisitorSignal) => {
      alerts.clear();
      simulation.reset();
      simulation.mutate(s, { onError: (e) => alerts.fail(e) });
    },
  };
}
