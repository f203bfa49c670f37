import { Button, Input, Textarea } from "@heroui/react";
import { Check } from "lucide-react";
import { useMemo, useState } from "react";
import { userDisplay, type DepartmentNode, type UserOption } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { FormDialog, SelectField } from "../furniture";
import { parentChoices } from "./departments-logic";
import { useDepartmentMembers } from "./useDepartments";

interface Common {
  t: Translate;
  busy: boolean;
  error: unknown;
  onClose: () => void;
}

const failure = (error: unknown, local: string) => local || (error ? errorText(error) : undefined);

export function DepartmentDialog(
  p: Common & {
    tree: DepartmentNode[];
    editing?: DepartmentNode;
    parent?: DepartmentNode;
    onSave: (d: { name: string; description: string; parentId: string | null }) => Promise<boolean>;
  },
) {
  const { t } = p;
  const [name, setName] = useState(p.editing?.name ?? "");
  const [description, setDescription] = useState(p.editing?.description ?? "");
  const [parentId, setParentId] = useState(p.editing?.parentId ?? p.parent?.id ?? "");
  const [local, setLocal] = useState("");
  const options = useMemo(
    () =>
      parentChoices(p.tree, p.editing).map((f) => ({
        value: f.node.id,
        // A native option cannot be padded: indent with spaces (12 px a level).
        label: `${"\u00a0\u00a0\u00a0".repeat(f.depth)}${f.node.name}`,
      })),
    [p.tree, p.editing],
  );
  const submit = () => {
    const trimmed = name.trim();
    if (!trimmed) {
      setLocal(t("departments.nameRequired"));
      return;
    }
    setLocal("");
    void p.onSave({ name: trimmed, description, parentId: parentId || null }).then((ok) => ok && p.onClose());
  };
  return (
    <FormDialog
      isOpen
      title={p.editing ? t("departments.editTitle") : t("departments.create")}
      onClose={p.onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("common.save")}
      onSubmit={submit}
      busy={p.busy}
      {...(failure(p.error, local) ? { error: failure(p.error, local)! } : {})}
    >
      {!p.editing && p.parent ? (
        <p className="text-sm text-default-600">{t("departments.under", { name: p.parent.name })}</p>
      ) : null}
      <Input
        autoFocus
        isRequired
        label={t("departments.name")}
        placeholder={t("departments.namePlaceholder")}
        value={name}
        onValueChange={setName}
      />
      <SelectField
        label={t("departments.parent")}
        placeholder={t("departments.parentPlaceholder")}
        value={parentId}
        onChange={setParentId}
        options={options}
      />
      {parentId ? (
        <Button size="sm" variant="light" className="self-start" onPress={() => setParentId("")}>
          {t("departments.toTop")}
        </Button>
      ) : null}
      <Textarea
        label={t("departments.descriptionLabel")}
        placeholder={t("departments.descriptionPlaceholder")}
        value={description}
        onValueChange={setDescription}
      />
    </FormDialog>
  );
}

export function LeaderDialog(
  p: Common & { node: DepartmentNode; users: UserOption[]; onSave: (userId: string) => Promise<boolean> },
) {
  const { t } = p;
  const [userId, setUserId] = useState(p.node.leaderUserId ?? "");
  const [local, setLocal] = useState("");
  return (
    <FormDialog
      isOpen
      title={t("departments.setLeader")}
      onClose={p.onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("common.save")}
      submitDisabled={p.users.length === 0}
      onSubmit={() => {
        if (!userId) {
          setLocal(t("departments.leaderRequired"));
          return;
        }
        setLocal("");
        void p.onSave(userId).then((ok) => ok && p.onClose());
      }}
      busy={p.busy}
      {...(failure(p.error, local) ? { error: failure(p.error, local)! } : {})}
    >
      {p.users.length === 0 ? (
        <p className="text-sm text-default-600">{t("departments.noUsers")}</p>
      ) : (
        <SelectField
          label={t("departments.pickMember")}
          placeholder={t("departments.pickMember")}
          value={userId}
          onChange={setUserId}
          options={p.users.map((u) => ({ value: u.id, label: userDisplay(u) }))}
        />
      )}
    </FormDialog>
  );
}

export function AddMembersDialog(
  p: Common & { eid: string; node: DepartmentNode; users: UserOption[]; onSave: (ids: string[]) => Promise<boolean> },
) {
  const { t } = p;
  const current = useDepartmentMembers(p.eid, p.node.id);
  const [search, setSearch] = useState("");
  const [chosen, setChosen] = useState<string[]>([]);
  const [local, setLocal] = useState("");
  const inside = new Set((current.data ?? []).map((m) => m.userId));
  const candidates = p.users.filter((u) => !inside.has(u.id));
  const q = search.trim().toLowerCase();
  const shown = candidates.filter(
    (u) => !q || userDisplay(u).toLowerCase().includes(q) || (u.primaryEmail ?? "").toLowerCase().includes(q),
  );
  return (
    <FormDialog
      isOpen
      title={t("departments.addMembers")}
      onClose={p.onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("departments.addCount", { count: chosen.length })}
      submitDisabled={chosen.length === 0}
      onSubmit={() => {
        if (chosen.length === 0) {
          setLocal(t("departments.addRequired"));
          return;
        }
        setLocal("");
        void p.onSave(chosen).then((ok) => ok && p.onClose());
      }}
      busy={p.busy}
      {...(failure(p.error, local) ? { error: failure(p.error, local)! } : {})}
    >
      <Input
        size="sm"
        aria-label={t("departments.searchMembers")}
        placeholder={t("departments.searchMembers")}
        value={search}
        onValueChange={setSearch}
      />
      {candidates.length === 0 ? (
        <p className="text-sm text-default-600">{t("departments.allInside")}</p>
      ) : shown.length === 0 ? (
        <p className="text-sm text-default-600">{t("departments.noMatchMembers")}</p>
      ) : (
        <ul className="flex max-h-72 flex-col gap-1 overflow-auto">
          {shown.map((u) => {
            const on = chosen.includes(u.id);
            return (
              <li key={u.id}>
                <button
                  type="button"
                  aria-pressed={on}
                  className={`flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm ${
                    on ? "bg-primary-50" : "hover:bg-default-100"
                  }`}
                  onClick={() => setChosen((ids) => (on ? ids.filter((x) => x !== u.id) : [...ids, u.id]))}
                >
                  <span className="flex-1">
                    {userDisplay(u)}
                    {u.primaryEmail ? <span className="ml-2 text-xs text-default-500">{u.primaryEmail}</span> : null}
                  </span>
                  {on ? <Check size={14} aria-hidden /> : null}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </FormDialog>
  );
}
