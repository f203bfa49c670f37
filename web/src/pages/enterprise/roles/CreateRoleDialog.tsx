import { Input, Textarea } from "@heroui/react";
import { useState } from "react";
import type { AdminRole } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { FormDialog, SelectField } from "../furniture";
import { copyTemplates, keyError } from "./roles-logic";

export interface CreateRoleDialogProps {
  t: Translate;
  roles: AdminRole[];
  busy: boolean;
  error: unknown;
  onClose: () => void;
  onCreate: (role: { name: string; description: string; scopeNames: string[] }) => Promise<boolean>;
}

export function CreateRoleDialog({ t, roles, busy, error, onClose, onCreate }: CreateRoleDialogProps) {
  const [key, setKey] = useState("");
  const [description, setDescription] = useState("");
  const [template, setTemplate] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const templates = copyTemplates(roles);
  const submit = async () => {
    const p = keyError(key);
    setProblem(p);
    if (p) return;
    const from = templates.find((r) => r.id === template);
    if (await onCreate({ name: key.trim(), description, scopeNames: from ? [...from.scopes] : [] })) onClose();
  };
  return (
    <FormDialog
      isOpen
      title={t("roles.create.title")}
      onClose={onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={busy ? t("roles.create.busy") : t("roles.create.submit")}
      busy={busy}
      onSubmit={() => void submit()}
      error={problem ? t(problem) : error ? errorText(error) : undefined}
    >
      <Input
        autoFocus
        label={t("roles.create.key")}
        placeholder="promo_temp"
        description={t("roles.create.keyHint")}
        classNames={{ input: "font-mono" }}
        value={key}
        onValueChange={setKey}
        isInvalid={problem !== null}
      />
      <Textarea label={t("roles.create.description")} minRows={2} value={description} onValueChange={setDescription} />
      <SelectField
        label={t("roles.create.template")}
        placeholder={t("roles.create.templateBlank")}
        value={template}
        onChange={setTemplate}
        options={templates.map((r) => ({
          value: r.id,
          label: `${r.label} · ${t("roles.create.templateCount", { count: r.scopes.length })}`,
        }))}
      />
    </FormDialog>
  );
}
