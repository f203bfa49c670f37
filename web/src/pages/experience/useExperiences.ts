// Queries and actions of the experience builder. The canvas is local until
// "保存" or "发布"; the list decides what is selected after each load.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import {
  archiveExperience,
  createExperience,
  createFromTemplate,
  experienceKeys,
  experienceQueries,
  publishExperience,
  saveExperience,
  type Experience,
  type ExperienceTree,
} from "../../api/experiences";
import { allowlistQueries } from "../../api/allowlist";
import { errorText, useAction, useAlertPair } from "../../kit";
import type { ExperienceNode } from "@contract/experiences.ts";
import { pickExperience, treeToSave } from "./experience-logic";

export interface Draft {
  id: string;
  name: string;
  /** The stored tree: its variants and translations go back with every save. */
  tree: ExperienceTree;
  nodes: ExperienceNode[];
  status: string;
  version: number;
}

function draftOf(e: Experience | undefined): Draft | null {
  if (!e) return null;
  const nodes = Array.isArray(e.tree?.nodes) ? e.tree.nodes : [];
  return { id: e.id, name: e.name, tree: e.tree, nodes, status: e.status, version: e.version };
}

export function useExperienceBuilder() {
  const client = useQueryClient();
  const list = useQuery(experienceQueries.list());
  const allowlist = useQuery(allowlistQueries.list());
  const adUnits = useQuery(experienceQueries.adUnits());
  const alerts = useAlertPair();

  const [wanted, setWanted] = useState<string | undefined>();
  const [seen, setSeen] = useState<Experience[] | undefined>();
  const [draft, setDraft] = useState<Draft | null>(null);
  const [selected, setSelected] = useState<string | null>(null);

  // Each new answer of the list selects again (the wanted id, else the first not archived).
  if (list.data && list.data !== seen) {
    const picked = pickExperience(list.data, wanted);
    setSeen(list.data);
    setWanted(picked?.id);
    setDraft(draftOf(picked));
    setSelected(null);
  }

  const select = useCallback(
    (id: string) => {
      setWanted(id);
      setDraft(draftOf(list.data?.find((e) => e.id === id)));
      setSelected(null);
    },
    [list.data],
  );

  const reload = useCallback(
    (nextWanted: string | undefined) => {
      setWanted(nextWanted);
      void client.invalidateQueries({ queryKey: experienceKeys.list() });
    },
    [client],
  );

  const failWith = (prefix: string) => (e: unknown) => alerts.fail(new Error(`${prefix}${errorText(e)}`));

  const create = useAction({
    run: (name: string) => createExperience(name, { nodes: [] }),
    silent: true,
    onSuccess: (r) => {
      alerts.report("已创建体验");
      reload(r.id);
    },
    onError: failWith("创建失败:"),
  });

  const fromTemplate = useAction({
    run: (t: { id: string; name: string }) => createFromTemplate(t.id, t.name),
    silent: true,
    onSuccess: (r, t) => {
      alerts.report(`已从模板「${t.name}」创建体验`);
      reload(r.id);
    },
    onError: failWith("从模板创建失败:"),
  });

  const save = useAction({
    run: (d: Draft) => saveExperience(d.id, d.name, treeToSave(d.tree, d.nodes)),
    silent: true,
    onSuccess: (saved) => {
      // The answer replaces the record in the list without selecting again.
      const next = (list.data ?? []).map((e) => (e.id === saved.id ? saved : e));
      setSeen(next);
      client.setQueryData(experienceKeys.list(), next);
      setDraft((d) =>
        d && d.id === saved.id ? { ...d, tree: saved.tree, status: saved.status, version: saved.version } : d,
      );
      alerts.report("已保存");
    },
    onError: failWith("保存失败:"),
  });

  const publish = useAction({
    run: async (d: Draft) => {
      await saveExperience(d.id, d.name, treeToSave(d.tree, d.nodes));
      return publishExperience(d.id);
    },
    silent: true,
    // A failed publish may still have saved: read the list again either way.
    invalidates: [experienceKeys.list()],
    invalidateOnFailure: true,
    onSuccess: (r, d) => {
      setDraft((cur) => (cur ? { ...cur, status: "published", version: r.experience.version } : cur));
      const warn = r.warnings > 0 ? ` · ${r.warnings} 个未知模块已降级` : "";
      alerts.report(`已发布 v${r.experience.version}${warn}`);
      setWanted(d.id);
    },
    onError: failWith("发布失败(请检查模块必填项):"),
  });

  const archive = useAction({
    run: (id: string) => archiveExperience(id),
    silent: true,
    onSuccess: (r) => {
      setDraft((cur) => (cur ? { ...cur, status: r.status } : cur));
      alerts.report(`已归档退役「${r.name}」· KV 投影已下线`);
      reload(undefined);
    },
    onError: failWith("归档失败:"),
  });

  /** Every operation clears both alerts first. */
  const run =
    <V>(action: { perform: (v: V) => Promise<unknown> }) =>
    (v: V) => {
      alerts.clear();
      return action.perform(v);
    };

  return {
    list,
    allowlist,
    adUnits,
    alerts,
    draft,
    setDraft,
    selected,
    setSelected,
    select,
    create: { ...create, perform: run(create) },
    fromTemplate: { ...fromTemplate, perform: run(fromTemplate) },
    save: { ...save, perform: run(save) },
    publish: { ...publish, perform: run(publish) },
    archive: { ...archive, perform: run(archive) },
  };
}
