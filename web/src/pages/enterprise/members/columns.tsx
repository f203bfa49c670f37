import { Avatar, Button, Checkbox, Chip, Dropdown, DropdownItem, DropdownMenu, DropdownTrigger } from "@heroui/react";
import { Ellipsis, ScanSearch } from "lucide-react";
import type { EnterpriseRole, MemberRecord } from "../../../api/admin";
import type { Translate } from "../console/context";
import type { AdminColumn } from "../furniture";
import { avatarInitial, capped, displayName, memberStatus, roleChips, sourceKey } from "./members-logic";

export type MemberAction = "roles" | "extras" | "departments" | "remove";

export interface ColumnOptions {
  t: Translate;
  roles: EnterpriseRole[];
  departmentsAvailable: boolean;
  rolesAvailable: boolean;
  canManage: boolean;
  ticked: ReadonlySet<string>;
  tickable: MemberRecord[];
  onTick: (id: string, on: boolean) => void;
  onTickAll: (on: boolean) => void;
  onPermissions: (m: MemberRecord) => void;
  onAction: (m: MemberRecord, action: MemberAction) => void;
}

const STATUS_DOT: Record<string, string> = { active: "bg-success", disabled: "bg-default-400", pending: "bg-warning" };

export function memberColumns(o: ColumnOptions): AdminColumn<MemberRecord>[] {
  const { t } = o;
  const allTicked = o.tickable.length > 0 && o.tickable.every((m) => o.ticked.has(m.id));
  const someTicked = o.tickable.some((m) => o.ticked.has(m.id));
  return [
    {
      key: "tick",
      width: "44px",
      header: (
        <Checkbox
          size="sm"
          aria-label={t("members.table.tickAll")}
          isSelected={allTicked}
          isIndeterminate={!allTicked && someTicked}
          isDisabled={o.tickable.length === 0}
          onValueChange={o.onTickAll}
        />
      ),
      cell: (m) => (
        <Checkbox
          size="sm"
          aria-label={t("members.table.tick", { name: displayName(m, true) })}
          isDisabled={m.activated}
          isSelected={o.ticked.has(m.id)}
          onValueChange={(on) => o.onTick(m.id, on)}
        />
      ),
    },
    {
      key: "member",
      header: t("members.table.member"),
      width: "24%",
      cell: (m) => {
        const name = displayName(m);
        return (
          <div className="flex min-w-0 items-center gap-2">
            <Avatar size="sm" src={m.avatar} name={avatarInitial(m)} getInitials={(n) => n} />
            <div className="min-w-0">
              <p className="truncate text-sm font-medium">{name}</p>
              {m.username && m.username !== name ? (
                <p className="truncate text-xs text-default-600">@{m.username}</p>
              ) : null}
            </div>
          </div>
        );
      },
    },
    {
      key: "email",
      header: t("members.table.email"),
      width: "20%",
      cell: (m) => <span className="truncate text-sm">{m.primaryEmail || "—"}</span>,
    },
    {
      key: "roles",
      header: `${t("members.table.roles")} / ${t("members.table.departments")}`,
      width: "26%",
      cell: (m) => {
        const roles = capped(roleChips(m, o.roles), 3);
        const depts = capped(m.departments, 2);
        return (
          <div className="flex flex-col gap-1">
            <div className="flex flex-wrap gap-1">
              {roles.shown.length === 0 ? (
                <Chip size="sm" variant="flat" color="warning">
                  {t("members.table.noRole")}
                </Chip>
              ) : (
                roles.shown.map((label, i) => (
                  <Chip key={`${label}-${i}`} size="sm" variant="flat" color="primary">
                    {label}
                  </Chip>
                ))
              )}
              {roles.more ? <span className="text-xs text-default-600">+{roles.more}</span> : null}
            </div>
            <div className="flex flex-wrap gap-1 text-xs text-default-600">
              {!o.departmentsAvailable ? (
                <span>{t("members.table.deptUnavailable")}</span>
              ) : depts.shown.length === 0 ? (
                <span> —</span>
              ) : (
                <>
                  {depts.shown.map((d) => (
                    <Chip key={d.deptId} size="sm" variant="bordered">
                      {d.deptName}
                    </Chip>
                  ))}
                  {depts.more ? <span>+{depts.more}</span> : null}
                </>
              )}
            </div>
          </div>
        );
      },
    },
    {
      key: "status",
      header: `${t("members.table.source")} / ${t("members.table.status")}`,
      width: "16%",
      cell: (m) => {
        const status = memberStatus(m);
        return (
          <div className="flex flex-col items-start gap-1">
            <Chip size="sm" variant="flat">
              {t(sourceKey(m))}
            </Chip>
            <span className="flex items-center gap-1.5 text-xs">
              <span className={`h-2 w-2 rounded-full ${STATUS_DOT[status]}`} aria-hidden />
              {t(`members.status.${status}`)}
            </span>
          </div>
        );
      },
    },
    {
      key: "actions",
      header: t("members.table.actions"),
      width: "150px",
      align: "end",
      cell: (m) =>
        m.activated ? (
          <div className="flex items-center justify-end gap-1">
            <Button size="sm" variant="flat" startContent={<ScanSearch size={14} />} onPress={() => o.onPermissions(m)}>
              {t("members.actions.permissions")}
            </Button>
            <Dropdown placement="bottom-end">
              <DropdownTrigger>
                <Button
                  isIconOnly
                  size="sm"
                  variant="light"
                  aria-label={t("members.actions.more", { name: displayName(m) })}
                >
                  <Ellipsis size={16} />
                </Button>
              </DropdownTrigger>
              <DropdownMenu
                aria-label={t("members.actions.menu")}
                disabledKeys={[
                  ...(!o.canManage ? ["roles", "extras", "departments", "remove"] : []),
                  ...(!o.rolesAvailable ? ["roles"] : []),
                  ...(!o.departmentsAvailable ? ["departments"] : []),
                ]}
                onAction={(key) => o.onAction(m, String(key) as MemberAction)}
              >
                <DropdownItem key="roles">{t("members.actions.editRoles")}</DropdownItem>
                <DropdownItem key="extras">{t("members.actions.extraScopes")}</DropdownItem>
                <DropdownItem key="departments">{t("members.actions.assignDepartments")}</DropdownItem>
                <DropdownItem key="remove" color="danger" className="text-danger">
                  {t("members.actions.remove")}
                </DropdownItem>
              </DropdownMenu>
            </Dropdown>
          </div>
        ) : (
          <span className="text-default-500">—</span>
        ),
    },
  ];
}
