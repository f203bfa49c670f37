// Pure rules of the roles page: filters, holder counts, the editor's save
// rules and the masked-field list.
import { roleKeyProblem } from "@contract/admin/permissions/index.ts";
import type { AdminRole, MemberRecord } from "../../../api/admin";
import { sameScopes } from "../scope-picker/scope-picker-logic";

export interface RoleFilter {
  search: string;
  includeSystem: boolean;
  showDeprecated: boolean;
}

export function filterRoles(roles: readonly AdminRole[], f: RoleFilter): AdminRole[] {
  const q = f.search.trim().toLowerCase();
  return roles.filter(
    (r) =>
      (f.includeSystem || !r.isSystem) &&
      (f.showDeprecated || !r.deprecated) &&
      (!q || [r.label, r.name, r.description].some((v) => v.toLowerCase().includes(q))),
  );
}

/** Members holding the role's key (the delete confirmation's count). */
export function holders(role: Pick<AdminRole, "name">, members: readonly MemberRecord[]): number {
  return members.filter((m) => m.roleNames.includes(role.name)).length;
}

export const TIERS = [1, 2, 3, 4, 5] as const;

/** "保存权限点" only when the selection differs from the role's scopes as sets. */
export function scopesChanged(role: Pick<AdminRole, "scopes">, selected: readonly string[]): boolean {
  return !sameScopes(role.scopes, selected);
}

/** "保存数据范围与字段屏蔽" when the tier changed or the masked list differs (compared sorted). */
export function settingsChanged(
  role: Pick<AdminRole, "dataScope" | "sensitiveFieldsExcluded">,
  tier: number,
  fields: readonly string[],
) {
  const a = [...role.sensitiveFieldsExcluded].sort();
  const b = [...fields].sort();
  return tier !== role.dataScope || a.length !== b.length || a.some((v, i) => v !== b[i]);
}

/** A masked path added from the input: trimmed; blank refused, duplicates ignored. */
export function addField(fields: readonly string[], input: string): string[] | null {
  const path = input.trim();
  if (!path) return null;
  return fields.includes(path) ? [...fields] : [...fields, path];
}

/** The creation form's key problem as a text key, or null. */
export function keyError(key: string): string | null {
  const problem = roleKeyProblem(key);
  return problem === "required" ? "roles.create.keyRequired" : problem === "invalid" ? "roles.create.keyInvalid" : null;
}

/** Templates a new role may copy from: the enterprise's own roles that are not retired. */
export function copyTemplates(roles: readonly AdminRole[]): AdminRole[] {
  return roles.filter((r) => !r.deprecated);
}
