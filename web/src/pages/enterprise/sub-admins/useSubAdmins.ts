// Queries and actions of the sub-administrators page.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { wideningWithoutOverrides } from "@contract/admin/permissions/index.ts";
import {
  createSubAdmin,
  effectivePermissionKeys,
  isModuleScopesUnsupported,
  revokeSubAdmin,
  subAdminKeys,
  subAdminQueries,
  updateSubAdmin,
  type SubAdminGrantBody,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useSubAdminsData(eid: string) {
  const { api } = useAdminPage();
  return useQuery(subAdminQueries.data(api, eid));
}

export function useSubAdminActions(eid: string) {
  const { api } = useAdminPage();
  // A grant changes what its member may do.
  const invalidates = [subAdminKeys.data(eid), effectivePermissionKeys.all];
  const revoke = useAction({ run: (grantId: string) => revokeSubAdmin(api, grantId).then(done), invalidates });
  return { revoke };
}

export type SaveOutcome =
  | { kind: "saved" }
  /** Saved without the per-module tiers, none of which was narrower than the global one. */
  | { kind: "savedWithoutOverrides" }
  /** Not saved: without its per-module tiers the grant would widen these modules. */
  | { kind: "wouldWiden"; patterns: string[] }
  | { kind: "failed"; error: unknown };

/**
 * Saves a grant. A platform that does not know per-module tiers refuses the
 * body naming them; the save is then repeated without them only when that
 * cannot widen access (no override was narrower than the global tier).
 */
export function useSaveGrant(eid: string) {
  const { api } = useAdminPage();
  const client = useQueryClient();
  const [busy, setBusy] = useState(false);
  const send = (grantId: string | undefined, body: SubAdminGrantBody) =>
    grantId ? updateSubAdmin(api, grantId, body) : createSubAdmin(api, body);
  const save = async (grantId: string | undefined, body: SubAdminGrantBody): Promise<SaveOutcome> => {
    setBusy(true);
    try {
      try {
        await send(grantId, body);
        return { kind: "saved" };
      } catch (error) {
        if (!body.moduleDataScopes || !isModuleScopesUnsupported(error)) return { kind: "failed", error };
        const widened = wideningWithoutOverrides(body.dataScope, body.moduleDataScopes);
        if (widened.length) return { kind: "wouldWiden", patterns: widened };
        const { moduleDataScopes: _dropped, ...rest } = body;
        try {
          await send(grantId, rest);
          return { kind: "savedWithoutOverrides" };
        } catch (again) {
          return { kind: "failed", error: again };
        }
      }
    } finally {
      setBusy(false);
      void client.invalidateQueries({ queryKey: subAdminKeys.data(eid) });
      void client.invalidateQueries({ queryKey: effectivePermissionKeys.all });
    }
  };
  return { save, busy };
}
