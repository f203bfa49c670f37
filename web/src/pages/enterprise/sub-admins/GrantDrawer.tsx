import { Button, Checkbox, Chip, Textarea } from "@heroui/react";
import { ChevronRight, ShieldCheck, X } from "lucide-react";
import { useState } from "react";
import { flattenDepartments, userDisplay, type SubAdminGrantReply, type SubAdminsData } from "../../../api/admin";
import { errorText } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";
import { AdminDrawer, SelectField } from "../furniture";
import {
  draftOf,
  draftProblem,
  fillFromTemplate,
  grantBody,
  grantName,
  PATTERN_GROUPS,
  setOverrideTier,
  togglePattern,
  type Draft,
} from "./sub-admins-logic";
import { useSaveGrant } from "./useSubAdmins";

const TIERS = [1, 2, 3, 4, 5];

export function GrantDrawer(p: { eid: string; data: SubAdminsData; grant?: SubAdminGrantReply; onClose: () => void }) {
  const { t } = useAdminPage();
  const creating = !p.grant;
  const [draft, setDraft] = useState<Draft>(() => draftOf(p.grant));
  const [error, setError] = useState("");
  const [notice, setNotice] = useState(false);
  const [openNs, setOpenNs] = useState<Set<string>>(
    () =>
      new Set(
        PATTERN_GROUPS.filter((g) => g.patterns.some((e) => draft.patterns.includes(e.pattern))).map((g) => g.ns),
      ),
  );
  const { save, busy } = useSaveGrant(p.eid);
  const departments = flattenDepartments(p.data.departments);
  const labelOf = (pattern: string) =>
    PATTERN_GROUPS.flatMap((g) => g.patterns).find((e) => e.pattern === pattern)?.label ?? pattern;
  const update = (next: Draft) => {
    setDraft(next);
    setError("");
  };

  const submit = async () => {
    const problem = draftProblem(draft, creating, p.data.grants);
    if (problem) {
      setError(t(`subAdmins.problem.${problem}`));
      return;
    }
    const outcome = await save(p.grant?.id, grantBody(draft, creating));
    if (outcome.kind === "saved") p.onClose();
    else if (outcome.kind === "savedWithoutOverrides") setNotice(true);
    else if (outcome.kind === "wouldWiden")
      setError(t("subAdmins.wouldWiden", { modules: outcome.patterns.map((x) => `${labelOf(x)} (${x})`).join("、") }));
    else setError(errorText(outcome.error));
  };

  const lists = (
    value: { deptIds: string[]; shopIds: string[] },
    onChange: (v: { deptIds: string[]; shopIds: string[] }) => void,
    height: string,
  ) => (
    <div className="grid gap-3 sm:grid-cols-2">
      {(
        [
          [
            "deptIds",
            t("subAdmins.managedDepts", { count: value.deptIds.length }),
            departments,
            t("subAdmins.noDepts"),
          ],
          [
            "shopIds",
            t("subAdmins.managedShops", { count: value.shopIds.length }),
            p.data.shops,
            t("subAdmins.noShops"),
          ],
        ] as const
      ).map(([key, title, options, none]) => (
        <fieldset key={key} className="rounded-lg border border-default-200 p-2">
          <legend className="px-1 text-xs text-default-600">{title}</legend>
          <div className="flex flex-col gap-1 overflow-auto" style={{ maxHeight: height }}>
            {options.length === 0 ? <span className="text-xs text-default-500">{none}</span> : null}
            {options.map((o) => (
              <Checkbox
                key={o.id}
                size="sm"
                isSelected={value[key].includes(o.id)}
                onValueChange={(on) =>
                  onChange({
                    ...value,
                    [key]: on ? [...value[key], o.id] : value[key].filter((x) => x !== o.id),
                  })
                }
              >
                {o.name}
              </Checkbox>
            ))}
          </div>
        </fieldset>
      ))}
    </div>
  );

  return (
    <AdminDrawer
      isOpen
      size="2xl"
      tone="caution"
      icon={<ShieldCheck size={18} />}
      title={creating ? t("subAdmins.drawer.createTitle") : t("subAdmins.drawer.editTitle")}
      subtitle={p.grant ? grantName(p.grant, p.data.users) : t("subAdmins.drawer.subtitle")}
      onClose={p.onClose}
      footer={
        <div className="flex w-full items-center justify-between">
          <span className="text-sm text-default-600">
            {t("subAdmins.drawer.selected", { count: draft.patterns.length })}
          </span>
          <span className="flex gap-2">
            <Button variant="light" onPress={p.onClose}>
              {t("common.cancel")}
            </Button>
            <Button color="primary" isLoading={busy} onPress={() => void submit()}>
              {creating ? t("subAdmins.drawer.createButton") : t("common.save")}
            </Button>
          </span>
        </div>
      }
    >
      <div className="flex flex-col gap-5">
        {notice ? (
          <div role="status" className="rounded-lg border border-violet-300 bg-violet-50 p-3 text-sm text-violet-800">
            <p className="font-semibold">{t("subAdmins.degraded.title")}</p>
            <p>{t("subAdmins.degraded.description")}</p>
          </div>
        ) : null}
        {p.data.templates.length ? (
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">{t("subAdmins.drawer.templates")}</h3>
            <div className="flex flex-wrap gap-2">
              {p.data.templates.map((tpl) => (
                <Button
                  key={tpl.id}
                  size="sm"
                  variant="flat"
                  title={tpl.description}
                  onPress={() => update(fillFromTemplate(draft, tpl))}
                >
                  {tpl.label}
                </Button>
              ))}
            </div>
          </section>
        ) : null}
        {creating ? (
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">{t("subAdmins.drawer.member")}</h3>
            {p.data.users.length === 0 ? (
              <p className="text-sm text-default-500">{t("subAdmins.drawer.noUsers")}</p>
            ) : (
              <SelectField
                label={t("subAdmins.drawer.pickMember")}
                placeholder={t("subAdmins.drawer.pickMember")}
                value={draft.userId}
                onChange={(userId) => update({ ...draft, userId })}
                options={p.data.users.map((u) => ({
                  value: u.id,
                  label:
                    u.primaryEmail && u.primaryEmail !== userDisplay(u)
                      ? `${userDisplay(u)} · ${u.primaryEmail}`
                      : userDisplay(u),
                }))}
              />
            )}
          </section>
        ) : null}
        <section className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">{t("subAdmins.drawer.modules")}</h3>
          <div className="max-h-80 overflow-auto rounded-lg border border-default-200">
            {PATTERN_GROUPS.map((g) => {
              const chosen = g.patterns.filter((e) => draft.patterns.includes(e.pattern)).length;
              const isOpen = openNs.has(g.ns);
              return (
                <div key={g.ns} className="border-b border-default-100 last:border-0">
                  <button
                    type="button"
                    aria-expanded={isOpen}
                    className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm"
                    onClick={() =>
                      setOpenNs((s) => {
                        const next = new Set(s);
                        if (next.has(g.ns)) next.delete(g.ns);
                        else next.add(g.ns);
                        return next;
                      })
                    }
                  >
                    <ChevronRight size={14} aria-hidden className={isOpen ? "rotate-90" : ""} />
                    <span className="flex-1">{g.label}</span>
                    {chosen ? (
                      <Chip size="sm" color="primary" variant="flat">
                        {t("subAdmins.drawer.chosen", { count: chosen })}
                      </Chip>
                    ) : null}
                    <span className="text-xs text-default-500">{g.patterns.length}</span>
                  </button>
                  {isOpen ? (
                    <div className="flex flex-col gap-1 px-8 pb-2">
                      {g.patterns.map((e) => (
                        <Checkbox
                          key={e.pattern}
                          size="sm"
                          isSelected={draft.patterns.includes(e.pattern)}
                          onValueChange={() => update(togglePattern(draft, e.pattern))}
                        >
                          <span className="flex items-center gap-2">
                            <span>{e.label}</span>
                            <span className="font-mono text-xs text-default-600">{e.pattern}</span>
                            <span className="text-xs text-default-500">{e.scopeCount}</span>
                          </span>
                        </Checkbox>
                      ))}
                    </div>
                  ) : null}
                </div>
              );
            })}
          </div>
          <div className="flex flex-wrap gap-1">
            {draft.patterns.map((pattern) => (
              <Chip
                key={pattern}
                size="sm"
                variant="flat"
                className="font-mono"
                onClose={() => update(togglePattern(draft, pattern))}
              >
                {pattern}
              </Chip>
            ))}
          </div>
        </section>
        <section className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">{t("subAdmins.drawer.global")}</h3>
          <p className="text-xs text-default-500">{t("subAdmins.drawer.globalHint")}</p>
          <SelectField
            label={t("subAdmins.drawer.global")}
            hideLabel
            value={String(draft.tier)}
            onChange={(v) => update({ ...draft, tier: Number(v) })}
            options={TIERS.map((n) => ({ value: String(n), label: `${n} · ${t(`subAdmins.tier.${n}`)}` }))}
          />
          {draft.tier === 2
            ? lists({ deptIds: draft.deptIds, shopIds: draft.shopIds }, (v) => update({ ...draft, ...v }), "160px")
            : null}
        </section>
        {draft.patterns.length ? (
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">{t("subAdmins.drawer.perModule")}</h3>
            <p className="text-xs text-default-500">{t("subAdmins.drawer.perModuleHint")}</p>
            <ul className="flex flex-col gap-2">
              {draft.patterns.map((pattern) => {
                const o = draft.overrides[pattern];
                return (
                  <li key={pattern} className="rounded-lg border border-default-200 p-2" aria-label={pattern}>
                    <div className="flex flex-wrap items-center gap-2">
                      <span className="font-mono text-sm">{pattern}</span>
                      {o ? (
                        <>
                          <Chip size="sm" className="bg-violet-100 text-violet-700">
                            L{o.dataScope}
                          </Chip>
                          <span
                            role="group"
                            aria-label={`${pattern} · ${t("subAdmins.col.tier")}`}
                            className="flex gap-1"
                          >
                            {TIERS.map((n) => (
                              <Button
                                key={n}
                                size="sm"
                                isIconOnly
                                variant={o.dataScope === n ? "solid" : "flat"}
                                aria-pressed={o.dataScope === n}
                                aria-label={`${n} · ${t(`subAdmins.tier.${n}`)}`}
                                title={t(`subAdmins.tier.${n}`)}
                                onPress={() => update(setOverrideTier(draft, pattern, n))}
                              >
                                {n}
                              </Button>
                            ))}
                          </span>
                          <Button
                            size="sm"
                            variant="light"
                            startContent={<X size={12} />}
                            onPress={() => {
                              const overrides = { ...draft.overrides };
                              delete overrides[pattern];
                              update({ ...draft, overrides });
                            }}
                          >
                            {t("subAdmins.drawer.revert")}
                          </Button>
                        </>
                      ) : (
                        <>
                          <span className="text-xs text-default-500">
                            {t("subAdmins.drawer.inherit", { scope: t(`subAdmins.tier.${draft.tier}`) })}
                          </span>
                          <Button
                            size="sm"
                            variant="flat"
                            aria-label={`${t("subAdmins.drawer.setCustom")} · ${pattern}`}
                            onPress={() => update(setOverrideTier(draft, pattern, draft.tier))}
                          >
                            {t("subAdmins.drawer.setCustom")}
                          </Button>
                        </>
                      )}
                    </div>
                    {o?.dataScope === 2
                      ? lists(
                          { deptIds: o.managedDeptIds ?? [], shopIds: o.managedShopIds ?? [] },
                          (v) =>
                            update({
                              ...draft,
                              overrides: {
                                ...draft.overrides,
                                [pattern]: { dataScope: 2, managedDeptIds: v.deptIds, managedShopIds: v.shopIds },
                              },
                            }),
                          "120px",
                        )
                      : null}
                  </li>
                );
              })}
            </ul>
          </section>
        ) : null}
        <Textarea
          label={t("subAdmins.drawer.notes")}
          placeholder={t("subAdmins.drawer.notesPlaceholder")}
          value={draft.notes}
          onValueChange={(notes) => update({ ...draft, notes })}
        />
        {error ? (
          <p role="alert" className="text-sm text-danger">
            {error}
          </p>
        ) : null}
      </div>
    </AdminDrawer>
  );
}
