// Platform credentials. The rows carry only non-secret metadata; typed values
// go out once in the save call and are never read back.
import { queryOptions } from "@tanstack/react-query";
import {
  credentialRows,
  credentialTestAnswer,
  importAnswer,
  type CredentialField,
  type CredentialRow,
  type CredentialTestAnswer,
  type ImportAnswer,
} from "@contract/credentials.ts";
import { deleteJson, getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export { SCOPE_KEY } from "@contract/credentials.ts";
export type { CredentialField, CredentialRow, CredentialTestAnswer, ImportAnswer };

/** GET /quorin/credentials */
export const listCredentials = (signal?: AbortSignal) =>
  getJson("/quorin/credentials", { signal, shape: credentialRows });

/** PUT /quorin/credentials/{platform} with only the typed fields. */
export const saveCredential = (platform: string, fields: Record<string, string>) =>
  putJson<unknown>(path`/quorin/credentials/${platform}`, { fields });

/** POST /quorin/credentials/{platform}/test */
export const testCredential = (platform: string) =>
  postJson(path`/quorin/credentials/${platform}/test`, {}, { shape: credentialTestAnswer });

/** DELETE /quorin/credentials/{platform} */
export const deleteCredential = (platform: string) => deleteJson<unknown>(path`/quorin/credentials/${platform}`);

/** POST /quorin/credentials/import-env */
export const importCredentialsFromEnv = () => postJson("/quorin/credentials/import-env", {}, { shape: importAnswer });

// The rows live under their own key: the dashboard's checklist reads the same
// list under ["credentials", "list"] with a smaller shape, and `all` refreshes both.
export const credentialKeys = {
  ...familyKeys("credentials"),
  rows: () => ["credentials", "rows"] as const,
};

export const credentialQueries = {
  rows: () => queryOptions({ queryKey: credentialKeys.rows(), queryFn: ({ signal }) => listCredentials(signal) }),
};
