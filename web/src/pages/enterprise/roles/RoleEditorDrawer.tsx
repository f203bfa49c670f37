import { Alert, Button, Chip, Divider, Input, Spinner } from "@heroui/react";
import { KeyRound, Plus, Store, X } from "lucide-react";
import { useState } from "react";
import type { AdminRole } from "../../../api/admin";
import { AlertPair, errorText } from "../../../kit";
import type { Translate } from "../console/context";
import { AdminDrawer, SelectField } from "../furniture";
import { ScopePicker } from "../scope-picker/ScopePicker";
import { addField, scopesChanged, settingsChanged, TIERS } from "./roles-logic";
import { useRoleEditorActions, useRoleGrants, useShopOptions } from "./useRoles";

export interface RoleEditorDrawerProps {
  t: Translate;
  eid: string;
  role: AdminRole;
  onClose: () => void;
}

export function RoleEditorDrawer({ t, eid, role, onClose }: RoleEditorDrawerProps) {
  const actions = useRoleEditorActions(eid, role);
  const [scopes, setScopes] = useState<string[]>(role.scopes);
  const [tier, setTier] = useState<number>(role.dataScope);
  const [fields, setFields] = useState<string[]>(role.sensitiveFieldsExcluded);
  const [fieldInput, setFieldInput] = useState("");
  const [shopId, setShopId] = useState("");
  const shops = useShopOptions(eid);
  const grants = useRoleGrants(eid, role.name);
  const boundIds = new Set((grants.data ?? []).map((g) => g.resourceId));
  const available = (shops.data ?? []).filter((s) => !boundIds.has(s.id));

  const add = () => {
    const next = addField(fields, fieldInput);
    if (next) {
      setFields(next);
      setFieldInput("");
    }
  };

  return (
    <AdminDrawer
      isOpen
      onClose={onClose}
      size="2xl"
      tone={role.isSystem ? "caution" : "brand"}
      icon={<KeyRound size={18} />}
      title={role.label}
      subtitle={role.name}
      footer={
        <div className="flex w-full items-center justify-between">
          <span className="text-xs text-default-600">{t("roles.editor.selectedCount", { count: scopes.length })}</span>
          <Button size="sm" variant="light" onPress={onClose}>
            {t("common.close")}
          </Button>
        </div>
      }
    >
      {role.isSystem ? (
        <Alert
          color="warning"
          title={t("roles.editor.systemTitle")}
          description={t("roles.editor.systemDescription")}
        />
      ) : null}
      {role.description ? <p className="text-sm text-default-700">{role.description}</p> : null}

      <section className="flex flex-col gap-2" aria-label={t("roles.editor.scopes")}>
        <h3 className="text-sm font-semibold">{t("roles.editor.scopes")}</h3>
        <p className="text-xs text-default-600">{t("roles.editor.scopesHint")}</p>
        <ScopePicker t={t} selected={scopes} onChange={setScopes} />
        <AlertPair {...actions.saveScopes.alerts.props} />
        <div>
          <Button
            size="sm"
            color="primary"
            isDisabled={!scopesChanged(role, scopes)}
            isLoading={actions.saveScopes.busy}
            onPress={() => void actions.saveScopes.perform(scopes)}
          >
            {t("roles.editor.saveScopes")}
          </Button>
        </div>
      </section>

      <section className="flex flex-col gap-2" aria-label={t("roles.editor.dataScope")}>
        <h3 className="text-sm font-semibold">{t("roles.editor.dataScope")}</h3>
        <p className="text-xs text-default-600">{t("roles.editor.dataScopeHint")}</p>
        <SelectField
          className="max-w-xs"
          label={t("roles.editor.dataScope")}
          hideLabel
          value={String(tier)}
          onChange={(v) => setTier(Number(v))}
          options={TIERS.map((n) => ({ value: String(n), label: `${n} · ${t(`roles.tier.${n}`)}` }))}
        />
        <h3 className="mt-2 text-sm font-semibold">{t("roles.editor.masking")}</h3>
        <p className="text-xs text-default-600">{t("roles.editor.maskingHint")}</p>
        <div className="flex max-w-md items-center gap-2">
          <Input
            size="sm"
            aria-label={t("roles.editor.maskingPlaceholder")}
            placeholder={t("roles.editor.maskingPlaceholder")}
            classNames={{ input: "font-mono" }}
            value={fieldInput}
            onValueChange={setFieldInput}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                add();
              }
            }}
          />
          <Button
            size="sm"
            variant="flat"
            startContent={<Plus size={14} />}
            isDisabled={!fieldInput.trim()}
            onPress={add}
          >
            {t("roles.editor.add")}
          </Button>
        </div>
        {fields.length === 0 ? (
          <p className="text-sm text-default-600">{t("roles.editor.noMasking")}</p>
        ) : (
          <div className="flex flex-wrap gap-1">
            {fields.map((f) => (
              <Chip
                key={f}
                size="sm"
                variant="flat"
                classNames={{ content: "font-mono text-xs" }}
                onClose={() => setFields(fields.filter((x) => x !== f))}
              >
                {f}
              </Chip>
            ))}
          </div>
        )}
        <AlertPair {...actions.saveSettings.alerts.props} />
        <div>
          <Button
            size="sm"
            color="primary"
            isDisabled={!settingsChanged(role, tier, fields)}
            isLoading={actions.saveSettings.busy}
            onPress={() => void actions.saveSettings.perform({ tier, fields })}
          >
            {t("roles.editor.saveSettings")}
          </Button>
        </div>
      </section>

      <Divider />

      <section className="flex flex-col gap-2" aria-label={t("roles.editor.grants")}>
        <h3 className="text-sm font-semibold">{t("roles.editor.grants")}</h3>
        <p className="text-xs text-default-600">{t("roles.editor.grantsHint")}</p>
        <div className="flex max-w-md items-center gap-2">
          <SelectField
            className="flex-1"
            label={t("roles.editor.selectShop")}
            hideLabel
            placeholder={t("roles.editor.selectShop")}
            isDisabled={available.length === 0}
            value={shopId}
            onChange={setShopId}
            options={available.map((s) => ({ value: s.id, label: s.name }))}
          />
          <Button
            size="sm"
            variant="flat"
            startContent={<Store size={14} />}
            isDisabled={!shopId}
            isLoading={actions.bind.busy}
            onPress={() =>
              void actions.bind.perform(shopId).then((ok) => {
                if (ok) setShopId("");
              })
            }
          >
            {t("roles.editor.bind")}
          </Button>
        </div>
        <AlertPair {...actions.bind.alerts.props} />
        <AlertPair {...actions.unbind.alerts.props} />
        {grants.isPending ? (
          <span className="flex items-center gap-2 text-sm text-default-600">
            <Spinner size="sm" aria-label={t("loading")} />
            {t("loading")}
          </span>
        ) : grants.isError ? (
          <div role="alert" className="flex items-center gap-2 text-sm text-danger">
            {errorText(grants.error)}
            <Button size="sm" variant="light" onPress={() => void grants.refetch()}>
              {t("common.retry")}
            </Button>
          </div>
        ) : grants.data.length === 0 ? (
          <p className="text-sm text-default-600">{t("roles.editor.noGrants")}</p>
        ) : (
          <ul className="flex flex-col gap-1">
            {grants.data.map((g) => (
              <li key={g.id} className="flex items-center justify-between gap-2 rounded-lg bg-default-50 px-3 py-1.5">
                <span className="text-sm">
                  {g.resourceName || shops.data?.find((s) => s.id === g.resourceId)?.name || g.resourceId}
                </span>
                <Button
                  size="sm"
                  variant="light"
                  color="danger"
                  startContent={<X size={14} />}
                  isLoading={actions.unbind.busy}
                  onPress={() => void actions.unbind.perform(g.id)}
                >
                  {t("roles.editor.unbind")}
                </Button>
              </li>
            ))}
          </ul>
        )}
      </section>
    </AdminDrawer>
  );
}
