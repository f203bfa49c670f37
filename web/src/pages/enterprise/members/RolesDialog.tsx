import { Checkbox, Chip } from "@heroui/react";
import { useState } from "react";
import type { EnterpriseRole, MemberRecord } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { FormDialog } from "../furniture";
import { displayName } from "./members-logic";

export interface RolesDialogProps {
  t: Translate;
  member: MemberRecord;
  roles: EnterpriseRole[];
  busy: boolean;
  error: unknown;
  onClose: () => void;
  onSave: (roleIds: string[]) => Promise<boolean>;
}

export function RolesDialog({ t, member, roles, busy, error, onClose, onSave }: RolesDialogProps) {
  const [roleIds, setRoleIds] = useState<string[]>(member.roleIds);
  return (
    <FormDialog
      isOpen
      title={`${t("members.actions.editRoles")} — ${displayName(member)}`}
      onClose={onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("common.save")}
      onSubmit={() => void onSave(roleIds).then((ok) => ok && onClose())}
      busy={busy}
      error={error ? errorText(error) : undefined}
    >
      <div className="flex flex-col gap-1">
        {roles.map((r) => (
          <Checkbox
            key={r.id}
            size="sm"
            isSelected={roleIds.includes(r.id)}
            onValueChange={(on) => setRoleIds((ids) => (on ? [...ids, r.id] : ids.filter((x) => x !== r.id)))}
          >
            <span className="flex items-center gap-2">
              <span>{r.label}</span>
              <span className="font-mono text-xs text-default-500">{r.name}</span>
              {r.isSystem ? (
                <Chip size="sm" variant="flat">
                  {t("members.roles.system")}
                </Chip>
              ) : null}
            </span>
          </Checkbox>
        ))}
      </div>
    </FormDialog>
  );
}
