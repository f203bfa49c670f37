import { Button, Chip, Tooltip } from "@heroui/react";
import { KeyRound } from "lucide-react";
import type { AdminRole } from "../../../api/admin";
import type { Translate } from "../console/context";
import type { AdminColumn } from "../furniture";

export interface RoleColumnOptions {
  t: Translate;
  onEdit: (r: AdminRole) => void;
  onReset: (r: AdminRole) => void;
  onDelete: (r: AdminRole) => void;
}

function tile(r: AdminRole): string {
  if (r.deprecated) return "bg-default-100 text-default-500";
  return r.isSystem ? "bg-violet-100 text-violet-700" : "bg-primary-100 text-primary-700";
}

export function roleColumns({ t, onEdit, onReset, onDelete }: RoleColumnOptions): AdminColumn<AdminRole>[] {
  return [
    {
      key: "role",
      header: t("roles.table.role"),
      width: "28%",
      cell: (r) => (
        <div className="flex min-w-0 items-center gap-2">
          <span className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-lg ${tile(r)}`}>
            <KeyRound size={15} aria-hidden />
          </span>
          <div className="min-w-0">
            <p className="flex items-center gap-1 truncate text-sm font-medium">
              {r.label}
              {r.deprecated ? (
                <Tooltip content={t("roles.table.deprecatedTip", { useInstead: r.deprecated.useInstead })}>
                  <Chip size="sm" variant="flat">
                    {t("roles.table.deprecated")}
                  </Chip>
                </Tooltip>
              ) : null}
            </p>
            <p className="truncate font-mono text-xs text-default-600">{r.name}</p>
          </div>
        </div>
      ),
    },
    {
      key: "kind",
      header: t("roles.table.kind"),
      width: "11%",
      cell: (r) => <span className="text-sm">{t(r.isSystem ? "roles.table.system" : "roles.table.custom")}</span>,
    },
    {
      key: "tier",
      header: t("roles.table.dataScope"),
      width: "15%",
      cell: (r) => <span className="text-sm">{t(`roles.tier.${r.dataScope}`)}</span>,
    },
    {
      key: "scopes",
      header: t("roles.table.scopes"),
      width: "10%",
      cell: (r) => (
        <span className="text-sm tabular-nums">{t("roles.table.scopeCount", { count: r.scopes.length })}</span>
      ),
    },
    {
      key: "masking",
      header: t("roles.table.masking"),
      width: "11%",
      cell: (r) => (
        <span className="text-sm">
          {r.sensitiveFieldsExcluded.length
            ? t("roles.table.masked", { count: r.sensitiveFieldsExcluded.length })
            : "—"}
        </span>
      ),
    },
    {
      key: "grants",
      header: t("roles.table.grants"),
      width: "10%",
      cell: (r) => (
        <span className="text-sm">
          {r.resourceGrantCount ? t("roles.table.shops", { count: r.resourceGrantCount }) : "—"}
        </span>
      ),
    },
    {
      key: "actions",
      header: t("roles.table.actions"),
      width: "170px",
      align: "end",
      cell: (r) => (
        <div className="flex justify-end gap-1">
          <Button
            size="sm"
            variant="flat"
            aria-label={`${t("roles.actions.edit")} ${r.label}`}
            onPress={() => onEdit(r)}
          >
            {t("roles.actions.edit")}
          </Button>
          {r.isSystem ? (
            <Button
              size="sm"
              variant="light"
              color="warning"
              aria-label={`${t("roles.actions.reset")} ${r.label}`}
              onPress={() => onReset(r)}
            >
              {t("roles.actions.reset")}
            </Button>
          ) : (
            <Button
              size="sm"
              variant="light"
              color="danger"
              aria-label={`${t("roles.actions.delete")} ${r.label}`}
              onPress={() => onDelete(r)}
            >
              {t("roles.actions.delete")}
            </Button>
          )}
        </div>
      ),
    },
  ];
}
