import { Checkbox, Input } from "@heroui/react";
import { useState } from "react";
import type { EnterpriseRole } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { FormDialog } from "../furniture";
import { validEmail } from "./members-logic";

export interface InviteDialogProps {
  t: Translate;
  roles: EnterpriseRole[];
  busy: boolean;
  error: unknown;
  onClose: () => void;
  onInvite: (email: string, roleIds: string[]) => Promise<boolean>;
}

export function InviteDialog({ t, roles, busy, error, onClose, onInvite }: InviteDialogProps) {
  const [email, setEmail] = useState("");
  const [roleIds, setRoleIds] = useState<string[]>([]);
  const [invalid, setInvalid] = useState(false);
  const submit = async () => {
    if (!validEmail(email)) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    if (await onInvite(email, roleIds)) onClose();
  };
  return (
    <FormDialog
      isOpen
      title={t("members.invite.title")}
      onClose={onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("members.invite.send")}
      onSubmit={() => void submit()}
      busy={busy}
      error={invalid ? t("members.invite.invalidEmail") : error ? errorText(error) : undefined}
    >
      <Input
        autoFocus
        label={t("members.invite.email")}
        placeholder="name@example.com"
        type="email"
        value={email}
        onValueChange={setEmail}
        isInvalid={invalid}
      />
      <fieldset className="flex flex-col gap-1">
        <legend className="mb-1 text-sm font-medium">{t("members.invite.roles")}</legend>
        {roles.length === 0 ? (
          <p className="text-sm text-default-600">{t("members.invite.noRoles")}</p>
        ) : (
          roles.map((r) => (
            <Checkbox
              key={r.id}
              size="sm"
              isSelected={roleIds.includes(r.id)}
              onValueChange={(on) => setRoleIds((ids) => (on ? [...ids, r.id] : ids.filter((x) => x !== r.id)))}
            >
              {r.label}
            </Checkbox>
          ))
        )}
      </fieldset>
    </FormDialog>
  );
}
