// Single sign-on federations of the enterprise. The list never carries the
// client secret: `clientSecretSet` says whether one is stored.
import { bool, list, optional, record, str, type Shape } from "../shape.ts";

export interface SsoConfigFields {
  issuer?: string;
  clientId?: string;
  clientSecret?: string;
  discoveryUrl?: string;
  idpEntityId?: string;
  idpSsoUrl?: string;
  idpX509Cert?: string;
}

/** GET /sso */
export interface SsoConfigReply {
  id: string;
  name?: string;
  provider?: string;
  protocol?: string;
  isEnabled?: boolean;
  enforceLogin?: boolean;
  updatedAt?: string;
  config?: SsoConfigFields;
  clientSecretSet?: boolean;
  idpX509CertSet?: boolean;
}

/** POST /sso, PATCH /sso/{id}; a blank or absent secret or certificate keeps the stored one. */
export interface SsoSaveRequest {
  provider: "oidc" | "saml";
  name: string;
  isEnabled: boolean;
  enforceLogin: boolean;
  config: SsoConfigFields;
}

/** POST /sso/{id}/test[?probe=1] */
export interface SsoTestReply {
  ok: boolean;
  items: Array<{ field: string; pass: boolean; message: string }>;
  discoveryMessage?: string;
  discoveryReachable?: boolean;
}

const configFields = record<SsoConfigFields>({
  issuer: optional(str),
  clientId: optional(str),
  clientSecret: optional(str),
  discoveryUrl: optional(str),
  idpEntityId: optional(str),
  idpSsoUrl: optional(str),
  idpX509Cert: optional(str),
});

export const ssoConfigReply: Shape<SsoConfigReply> = record<SsoConfigReply>({
  id: str,
  name: optional(str),
  provider: optional(str),
  protocol: optional(str),
  isEnabled: optional(bool),
  enforceLogin: optional(bool),
  updatedAt: optional(str),
  config: optional(configFields),
  clientSecretSet: optional(bool),
  idpX509CertSet: optional(bool),
});
export const ssoListReply: Shape<SsoConfigReply[]> = list(ssoConfigReply);

export const ssoTestReply: Shape<SsoTestReply> = record<SsoTestReply>({
  ok: bool,
  items: list(record({ field: str, pass: bool, message: str })),
  discoveryMessage: optional(str),
  discoveryReachable: optional(bool),
});
