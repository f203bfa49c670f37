import { Alert, Button, Spinner } from "@heroui/react";
import { KeyRound, ScanSearch } from "lucide-react";
import { useMemo, useState } from "react";
import type { EnterpriseRole, MemberRecord } from "../../../api/admin";
import { errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { AdminDrawer } from "../furniture";
import { ScopePicker } from "../scope-picker/ScopePicker";
import { displayName, editableExtras, roleScopesOf } from "./members-logic";
import { useDirectScopes } from "./useMembers";

export interface ExtraScopesDrawerProps {
  t: Translate;
  eid: string;
  member: MemberRecord;
  roles: EnterpriseRole[];
  rolesAvailable: boolean;
  canManage: boolean;
  saving: boolean;
  saveError: unknown;
  onSave: (scopes: string[]) => Promise<boolean>;
  onClose: () => void;
  onViewEffective: () => void;
}

export function ExtraScopesDrawer(p: ExtraScopesDrawerProps) {
  const { t, member } = p;
  const stored = useDirectScopes(p.eid, member.id);
  const roleScopes = useMemo(() => roleScopesOf(member, p.roles), [member, p.roles]);
  const [edited, setEdited] = useState<string[] | null>(null);
  const [saved, setSaved] = useState(false);
  const loaded = stored.data !== undefined && !stored.isError;
  const selection = edited ?? (stored.data ? editableExtras(stored.data, roleScopes) : []);
  // Saving is refused while the stored extras or the role list could not be read: it would wipe or duplicate them.
  const canSave = loaded && p.rolesAvailable && p.canManage;

  const save = async () => {
    setSaved(false);
    if (await p.onSave(editableExtras(selection, roleScopes))) setSaved(true);
  };

  return (
    <AdminDrawer
      isOpen
      onClose={p.onClose}
      size="2xl"
      tone="brand"
      icon={<KeyRound size={18} />}
      title={`${t("members.extras.title")} — ${displayName(member)}`}
      subtitle={member.primaryEmail || member.id}
      footer={
        <div className="flex w-full flex-wrap items-center justify-between gap-2">
          <Button size="sm" variant="light" startContent={<ScanSearch size={14} />} onPress={p.onViewEffective}>
            {t("members.extras.viewEffective")}
          </Button>
          <div className="flex items-center gap-2">
            <span className="text-xs text-default-600">
              {t("members.extras.selectedCount", { count: selection.length })}
            </span>
            <Button size="sm" variant="light" onPress={p.onClose}>
              {t("common.close")}
            </Button>
            <Button size="sm" color="primary" isDisabled={!canSave} isLoading={p.saving} onPress={() => void save()}>
              {t("common.save")}
            </Button>
          </div>
        </div>
      }
    >
      <Alert color="warning" title={t("members.extras.notice")} />
      {saved ? <Alert color="success" title={t("members.extras.saved")} /> : null}
      {p.saveError ? (
        <p role="alert" className="text-sm text-danger">
          {errorText(p.saveError)}
        </p>
      ) : null}
      <p className="text-sm text-default-700">
        {t("members.extras.fromRoles")} · {t("members.extras.roleScopeCount", { count: roleScopes.length })}
      </p>
      {!p.rolesAvailable ? <Alert color="danger" title={t("members.extras.rolesUnavailable")} /> : null}
      {stored.isError ? (
        <div role="alert" className="flex flex-wrap items-center gap-3 rounded-lg bg-danger-50 p-3">
          <span className="text-sm text-danger-700">
            {t("members.extras.loadFailed")}: {errorText(stored.error)}
          </span>
          <Button size="sm" variant="flat" onPress={() => void stored.refetch()}>
            {t("common.retry")}
          </Button>
        </div>
      ) : !loaded ? (
        <Spinner size="sm" aria-label={t("loading")} />
      ) : (
        <>
          {roleScopes.length > 0 && selection.length === 0 ? (
            <p className="text-sm text-default-600">{t("members.extras.onlyRoles")}</p>
          ) : null}
          <h3 className="text-sm font-semibold">{t("members.extras.section")}</h3>
          <ScopePicker
            t={t}
            selected={selection}
            readOnly={roleScopes}
            onChange={(next) => {
              setSaved(false);
              setEdited(next);
            }}
          />
        </>
      )}
    </AdminDrawer>
  );
}
