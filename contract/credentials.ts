// Platform credentials of the enterprise (advertising feedback, stores, receipt
// OCR): the console's credentials page and the simulator. Stored values of
// secret fields never come back; `metadata` holds the non-secret ones.
import { bool, dict, list, optional, record, str, time, type Shape } from "./shape.ts";

export interface CredentialField {
  name: string;
  label?: string;
  isSecret?: boolean;
  sensitive?: boolean;
  required?: boolean;
}

export interface CredentialRow {
  platform: string;
  label: string;
  configured: boolean;
  /** Non-secret details; `_scope` is "platform" for platform-wide credentials. */
  metadata?: Record<string, string>;
  rotatedAt?: number | string;
  fields: CredentialField[];
}

/** PUT /quorin/credentials/{platform}: only the typed fields, by name. */
export interface CredentialSaveRequest {
  fields: Record<string, string>;
}

/** POST /quorin/credentials/{platform}/test */
export interface CredentialTestAnswer {
  ok: boolean;
  reason?: string;
}

/** POST /quorin/credentials/import-env */
export interface ImportAnswer {
  imported: string[];
}

/** Metadata key marking a platform-wide credential. */
export const SCOPE_KEY = "_scope";

export const credentialField: Shape<CredentialField> = record<CredentialField>({
  name: str,
  label: optional(str),
  isSecret: optional(bool),
  sensitive: optional(bool),
  required: optional(bool),
});

export const credentialRow: Shape<CredentialRow> = record<CredentialRow>({
  platform: str,
  label: str,
  configured: bool,
  metadata: optional(dict(str)),
  rotatedAt: optional(time),
  fields: list(credentialField),
});
export const credentialRows = list(credentialRow);

export const credentialTestAnswer: Shape<CredentialTestAnswer> = record<CredentialTestAnswer>({
  ok: bool,
  reason: optional(str),
});

export const importAnswer: Shape<ImportAnswer> = record<ImportAnswer>({ imported: list(str) });
