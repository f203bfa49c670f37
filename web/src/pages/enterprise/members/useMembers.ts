// Queries and actions of the members page.
import { useQuery } from "@tanstack/react-query";
import { toast } from "sonner";
import {
  addToDepartment,
  effectivePermissionKeys,
  effectivePermissionQueries,
  invite,
  memberKeys,
  memberQueries,
  overviewKeys,
  removeFromDepartment,
  removeMember,
  saveDirectScopes,
  setMemberRoles,
  syncContacts,
  type ImPlatform,
  type MemberRecord,
} from "../../../api/admin";
import { errorText, useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";
import { batchTargets, departmentChanges } from "./members-logic";

export function useMembersData(eid: string) {
  const { api } = useAdminPage();
  return useQuery(memberQueries.data(api, eid));
}

export function useDirectScopes(eid: string, userId: string) {
  const { api } = useAdminPage();
  return useQuery(memberQueries.directScopes(api, eid, userId));
}

export function useEffectivePermissions(eid: string, member: MemberRecord) {
  const { api } = useAdminPage();
  return useQuery(effectivePermissionQueries.member(api, eid, member.id, member.roleNames));
}

// Writes answer nothing; `perform` then gives true, and undefined after a failure.
const done = () => true as const;

// A member change touches the member list, the overview's counts and what the member may do.
const memberChange = (eid: string) => [memberKeys.data(eid), overviewKeys.of(eid), effectivePermissionKeys.all];

export function useMemberActions(eid: string) {
  const { api, t } = useAdminPage();
  const inviteOne = useAction({
    run: ({ email, roleIds }: { email: string; roleIds: string[] }) =>
      invite(api, eid, email.trim(), roleIds).then(done),
    invalidates: memberChange(eid),
    silent: true,
  });
  const setRoles = useAction({
    run: ({ userId, roleIds }: { userId: string; roleIds: string[] }) =>
      setMemberRoles(api, eid, userId, roleIds).then(done),
    invalidates: memberChange(eid),
    silent: true,
  });
  const assignDepartments = useAction({
    run: async ({ userId, current, wanted }: { userId: string; current: string[]; wanted: string[] }) => {
      const { added, removed } = departmentChanges(current, wanted);
      const results = await Promise.allSettled([
        ...added.map((d) => addToDepartment(api, d, userId)),
        ...removed.map((d) => removeFromDepartment(api, d, userId)),
      ]);
      const failed = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
      if (failed) throw failed.reason;
      return true;
    },
    invalidates: memberChange(eid),
    // Some changes may have gone through before one failed.
    invalidateOnFailure: true,
    silent: true,
  });
  const remove = useAction({
    run: (userId: string) => removeMember(api, eid, userId).then(done),
    invalidates: memberChange(eid),
    silent: true,
  });
  const saveExtras = useAction({
    run: ({ userId, scopes }: { userId: string; scopes: string[] }) =>
      saveDirectScopes(api, eid, userId, scopes).then(done),
    invalidates: (_r, v) => [...memberChange(eid), memberKeys.directScopes(eid, v.userId)],
    silent: true,
  });
  const sync = useAction({
    run: async (provider: ImPlatform) => {
      const name = t(`members.sync.providers.${provider}`);
      const id = toast.loading(t("members.sync.running", { provider: name }));
      try {
        const r = await syncContacts(api, provider);
        toast.success(
          t("members.sync.done", { created: r.empCreated, updated: r.empUpdated, resigned: r.empResigned }),
          { id },
        );
        return r;
      } catch (e) {
        toast.error(`${t("members.sync.failed")}: ${errorText(e)}`, { id });
        throw e;
      }
    },
    invalidates: memberChange(eid),
    silent: true,
  });
  const batchInvite = useAction({
    run: async (ticked: MemberRecord[]) => {
      const { targets, skipped } = batchTargets(ticked);
      if (!targets.length) {
        toast.error(t("members.batch.noEmail"));
        return false;
      }
      const id = toast.loading(t("members.batch.running", { count: targets.length }));
      try {
        const results = await Promise.allSettled(
          targets.map((m) => invite(api, eid, (m.primaryEmail ?? "").trim(), m.roleIds)),
        );
        const ok = results.filter((r) => r.status === "fulfilled").length;
        toast.success(t("members.batch.done", { ok, skipped, failed: results.length - ok }), { id });
        return true;
      } catch (e) {
        toast.error(`${t("members.batch.failed")}: ${errorText(e)}`, { id });
        throw e;
      }
    },
    invalidates: memberChange(eid),
    silent: true,
  });
  return { inviteOne, setRoles, assignDepartments, remove, saveExtras, sync, batchInvite };
}
