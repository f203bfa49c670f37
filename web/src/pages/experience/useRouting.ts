// Queries and actions of the routing page. The builder is local until saved;
// the chosen set drives the simulation card.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { experienceQueries } from "../../api/experiences";
import {
  archiveRuleset,
  campaignChoiceQuery,
  createRuleset,
  publishRuleset,
  routingKeys,
  routingQueries,
  simulateRuleset,
  updateRuleset,
  type Ruleset,
} from "../../api/routing";
import { errorText, useAction, useAlertPair } from "../../kit";
import { refusalText, validateRuleset } from "@contract/routing/validate.ts";
import { initialBuilder, newRule, newSample, saveBody, toContext, type Builder, type Sample } from "./routing-logic";

export function useRouting() {
  const client = useQueryClient();
  const list = useQuery(routingQueries.list());
  const experiences = useQuery(experienceQueries.list());
  const campaigns = useQuery(campaignChoiceQuery());
  const alerts = useAlertPair();

  const [builder, setBuilder] = useState<Builder>(initialBuilder);
  const [editing, setEditing] = useState<Ruleset | null>(null);
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [samples, setSamples] = useState<Sample[]>(() => [newSample(1)]);
  const simulation = useMutation({
    mutationFn: ({ id, list: s }: { id: string; list: Sample[] }) => simulateRuleset(id, s.map(toContext)),
  });

  const chosen = list.data?.find((r) => r.id === chosenId) ?? null;

  const choose = (id: string | null) => {
    setChosenId(id);
    simulation.reset();
  };

  const replaceInList = (saved: Ruleset) =>
    client.setQueryData<Ruleset[]>(routingKeys.list(), (old) => old?.map((r) => (r.id === saved.id ? saved : r)));

  const save = useAction({
    run: async (b: Builder) => {
      const body = saveBody(b);
      const problems = validateRuleset(body);
      if (problems.length) throw new Error(refusalText(problems));
      return editing ? updateRuleset(editing.id, body) : createRuleset(body);
    },
    invalidates: [routingKeys.all],
    silent: true,
    onError: (e) => alerts.fail(e),
    onSuccess: (saved) => {
      alerts.report(
        editing
          ? editing.status === "published"
            ? `已更新规则集「${saved.name}」;改动需重新发布后才在生产解析面生效。`
            : `已更新规则集「${saved.name}」。`
          : `已保存草稿「${saved.name}」。`,
      );
      if (editing) setEditing(saved);
      replaceInList(saved);
      choose(saved.id);
    },
  });

  const publish = useAction({
    run: (r: Ruleset) => publishRuleset(r.id),
    invalidates: [routingKeys.all],
    silent: true,
    onError: (e) => alerts.fail(e),
    onSuccess: (r) => {
      alerts.report(`规则集「${r.name}」已发布上线。`);
      replaceInList(r);
      setChosenId(r.id);
      setEditing((e) => (e?.id === r.id ? r : e));
    },
  });

  const archive = useAction({
    run: (r: Ruleset) => archiveRuleset(r.id),
    invalidates: [routingKeys.all],
    silent: true,
    onError: (e) => alerts.fail(e),
    onSuccess: (_x, r) => {
      alerts.report(`规则集「${r.name}」已归档下线。`);
      setEditing((e) => (e?.id === r.id ? null : e));
      choose(null);
    },
  });

  /** Loads a set into the builder (one new rule when it has none; fallback kind "experience" when absent). */
  const edit = (r: Ruleset) => {
    alerts.clear();
    setBuilder({
      name: r.name,
      purpose: r.purpose,
      rules: r.rules.length ? structuredClone(r.rules) : [newRule()],
      fallback: r.defaultOutcome?.kind ? structuredClone(r.defaultOutcome) : { kind: "experience" },
    });
    setEditing(r);
  };

  const simulate = () => {
    if (chosen) simulation.mutate({ id: chosen.id, list: samples });
  };

  /** Every action clears the alert pair first. */
  const run =
    <V>(perform: (v: V) => Promise<unknown>) =>
    (v: V) => {
      alerts.clear();
      return perform(v);
    };

  return {
    list,
    experiences: experiences.data ?? [],
    campaigns: campaigns.data ?? [],
    listError: list.error ? errorText(list.error) : undefined,
    alerts: alerts.props,
    builder,
    setBuilder,
    editing,
    stopEditing: () => setEditing(null),
    edit,
    chosen,
    choose,
    samples,
    setSamples,
    simulation,
    simulate,
    save: { busy: save.busy, perform: run(save.perform) },
    publish: { busy: publish.busy, perform: run(publish.perform) },
    archive: { busy: archive.busy, perform: run(archive.perform) },
  };
}
