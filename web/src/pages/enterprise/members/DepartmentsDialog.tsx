import { Checkbox } from "@heroui/react";
import { useState } from "react";
import type { DepartmentOption, MemberRecord } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { FormDialog } from "../furniture";
import { displayName } from "./members-logic";

export interface DepartmentsDialogProps {
  t: Translate;
  member: MemberRecord;
  departments: DepartmentOption[];
  busy: boolean;
  error: unknown;
  onClose: () => void;
  onSave: (wanted: string[]) => Promise<boolean>;
}

export function DepartmentsDialog({ t, member, departments, busy, error, onClose, onSave }: DepartmentsDialogProps) {
  const [wanted, setWanted] = useState<string[]>(member.departments.map((d) => d.deptId));
  return (
    <FormDialog
      isOpen
      title={`${t("members.actions.assignDepartments")} — ${displayName(member)}`}
      onClose={onClose}
      cancelLabel={t("common.cancel")}
      submitLabel={t("common.save")}
      onSubmit={() => void onSave(wanted).then((ok) => ok && onClose())}
      busy={busy}
      error={error ? errorText(error) : undefined}
    >
      {departments.length === 0 ? (
        <p className="text-sm text-default-600">{t("members.departments.none")}</p>
      ) : (
        <div className="flex flex-col gap-1">
          {departments.map((d) => (
            <Checkbox
              key={d.id}
              size="sm"
              isSelected={wanted.includes(d.id)}
              onValueChange={(on) => setWanted((ids) => (on ? [...ids, d.id] : ids.filter((x) => x !== d.id)))}
            >
              <span className="flex items-center gap-2">
                <span>{d.name}</span>
                <span className="text-xs text-default-500">
                  {t("members.departments.count", { count: d.memberCount })}
                </span>
              </span>
            </Checkbox>
          ))}
        </div>
      )}
    </FormDialog>
  );
}
