// Team members of an enterprise: the directory, invitations, member roles,
// direct (extra) scopes and contact sync; the members page and the simulator.
import { bool, list, num, optional, record, str, type Shape } from "../shape.ts";

export type ImPlatform = "feishu" | "dingtalk" | "wecom";
export const IM_PLATFORMS: readonly ImPlatform[] = ["feishu", "dingtalk", "wecom"];

/** A role as a member reply names it. */
export interface MemberRoleRef {
  id?: string;
  name: string;
  label?: string;
}

/** GET /enterprises/{eid}/users: one member as the platform answers it. */
export interface MemberReply {
  id: string;
  username?: string;
  name?: string;
  primaryEmail?: string;
  avatar?: string;
  joinedAt?: string;
  lastActiveAt?: string;
  disabled?: boolean;
  roleIds?: string[];
  roles?: MemberRoleRef[];
  logtoRoles?: MemberRoleRef[];
  logtoUserId?: string;
  activated?: boolean;
  source?: "im" | "manual";
  imPlatform?: ImPlatform | null;
}

/** GET /enterprises/{eid}/roles */
export interface EnterpriseRoleReply {
  id: string;
  name: string;
  label?: string;
  isSystem?: boolean;
  scopes?: string[];
}

/** POST /enterprises/{eid}/invitations */
export interface InvitationRequest {
  email: string;
  roleIds: string[];
}

export interface InvitationReply {
  id: string;
  userId: string;
  email: string;
  roleIds: string[];
  invitedAt: string;
}

/** PATCH /enterprises/{eid}/members/{userId}/roles */
export interface MemberRolesRequest {
  roleIds: string[];
}

/** GET and PUT /enterprises/{eid}/members/{userId}/direct-scopes */
export interface DirectScopes {
  scopes: string[];
}

/** POST /hris/sync/{provider}/contacts */
export interface ContactSyncResult {
  empCreated: number;
  empUpdated: number;
  empResigned: number;
}

const roleRef = record<MemberRoleRef>({ name: str, id: optional(str), label: optional(str) });

export const memberReply: Shape<MemberReply> = record<MemberReply>({
  id: str,
  username: optional(str),
  name: optional(str),
  primaryEmail: optional(str),
  avatar: optional(str),
  disabled: optional(bool),
  roleIds: optional(list(str)),
  roles: optional(list(roleRef)),
  logtoRoles: optional(list(roleRef)),
  logtoUserId: optional(str),
  activated: optional(bool),
});
export const memberList = list(memberReply);

export const enterpriseRoleReply: Shape<EnterpriseRoleReply> = record<EnterpriseRoleReply>({
  id: str,
  name: str,
  label: optional(str),
  isSystem: optional(bool),
  scopes: optional(list(str)),
});
export const enterpriseRoleList = list(enterpriseRoleReply);

export const directScopes: Shape<DirectScopes> = record<DirectScopes>({ scopes: list(str) });

export const contactSyncResult: Shape<ContactSyncResult> = record<ContactSyncResult>({
  empCreated: num,
  empUpdated: num,
  empResigned: num,
});
