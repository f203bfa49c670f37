// Endpoint families of the configuration and audit pages: single sign-on,
// cloud credentials and accounts, the audit trail, notification preferences
// and IM integrations. Secrets go out once and are never read back.
import { queryOptions } from "@tanstack/react-query";
import { auditPageReply } from "@contract/admin/audit-log.ts";
import {
  checkAllReply,
  cloudAccountList,
  cloudCredentialList,
  diagnosisReply,
  verifyReply,
  type CreateCloudAccountRequest,
  type CreateCloudCredentialRequest,
  type UpdateCloudAccountRequest,
  type UpdateCloudCredentialRequest,
} from "@contract/admin/cloud.ts";
import { imIntegrationSettings, imTestReply, type SaveImIntegrationRequest } from "@contract/admin/im-integrations.ts";
import {
  notificationCatalog,
  notificationPreferences,
  quietHoursReply,
  type SavePreferencesRequest,
  type SaveQuietHoursRequest,
} from "@contract/admin/notification-preferences.ts";
import { ssoListReply, ssoTestReply, type SsoSaveRequest } from "@contract/admin/sso.ts";
import { path, withQuery } from "../endpoint";
import type { JsonBody } from "../core";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

// Request records are interfaces (no index signature): sent as JSON as they are.
const json = (body: object) => body as JsonBody;

export interface AuditFilter {
  actorUserId?: string;
  resourceType?: string;
  source?: string;
  startDate?: string;
  endDate?: string;
}

// --- single sign-on ---
export const listSso = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/sso", { shape: ssoListReply, signal });
export const createSso = (api: EnterpriseAdminApi, body: SsoSaveRequest) => api.post("/sso", json(body));
export const updateSso = (api: EnterpriseAdminApi, id: string, body: SsoSaveRequest) =>
  api.patch(path`/sso/${id}`, json(body));
export const deleteSso = (api: EnterpriseAdminApi, id: string) => api.delete(path`/sso/${id}`);
export const testSso = (api: EnterpriseAdminApi, id: string, probe: boolean) =>
  api.post(probe ? `${path`/sso/${id}/test`}?probe=1` : path`/sso/${id}/test`, undefined, { shape: ssoTestReply });
/** The metadata XML as text (shown as text, never as markup). */
export const ssoMetadata = async (api: EnterpriseAdminApi, id: string): Promise<string> => {
  const text: unknown = await api.get(path`/sso/${id}/sp-metadata`);
  return typeof text === "string" ? text : JSON.stringify(text);
};

// --- cloud credentials and accounts ---
export const listCloudCredentials = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/cloud-credentials", { shape: cloudCredentialList, signal });
export const createCloudCredential = (api: EnterpriseAdminApi, body: CreateCloudCredentialRequest) =>
  api.post("/cloud-credentials", json(body));
export const updateCloudCredential = (api: EnterpriseAdminApi, id: string, body: UpdateCloudCredentialRequest) =>
  api.patch(path`/cloud-credentials/${id}`, json(body));
export const verifyCloudCredential = (api: EnterpriseAdminApi, id: string) =>
  api.post(path`/cloud-credentials/${id}/verify`, undefined, { shape: verifyReply });
export const deleteCloudCredential = (api: EnterpriseAdminApi, id: string) =>
  api.delete(path`/cloud-credentials/${id}`);

export const listCloudAccounts = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/cloud-accounts", { shape: cloudAccountList, signal });
export const createCloudAccount = (api: EnterpriseAdminApi, body: CreateCloudAccountRequest) =>
  api.post("/cloud-accounts", json(body));
export const updateCloudAccount = (api: EnterpriseAdminApi, id: string, body: UpdateCloudAccountRequest) =>
  api.patch(path`/cloud-accounts/${id}`, json(body));
export const checkCloudAccount = (api: EnterpriseAdminApi, id: string) => api.post(path`/cloud-accounts/${id}/check`);
export const checkAllCloudAccounts = (api: EnterpriseAdminApi) =>
  api.post("/cloud-accounts/check-all", undefined, { shape: checkAllReply });
export const diagnoseCloudAccount = (api: EnterpriseAdminApi, id: string, signal?: AbortSignal) =>
  api.get(path`/cloud-accounts/${id}/diagnose`, { shape: diagnosisReply, signal });
export const deleteCloudAccount = (api: EnterpriseAdminApi, id: string) => api.delete(path`/cloud-accounts/${id}`);

// --- audit trail ---
export const listAuditLog = (api: EnterpriseAdminApi, filter: AuditFilter, offset: number, signal?: AbortSignal) =>
  api.get(withQuery("/audit-logs/unified", { ...filter, limit: 25, offset }), { shape: auditPageReply, signal });
export const exportAuditLog = (api: EnterpriseAdminApi, filter: AuditFilter, format: string) =>
  api.fetch(withQuery("/audit-logs/export", { ...filter, format }));

// --- notification preferences ---
export const listNotificationCatalog = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/notifications/catalog", { shape: notificationCatalog, signal });
export const listNotificationPreferences = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/notifications/preferences", { shape: notificationPreferences, signal });
export const readQuietHours = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/notifications/quiet-hours", { shape: quietHoursReply, signal }).then((q) => q ?? null);
export const saveNotificationPreferences = (api: EnterpriseAdminApi, body: SavePreferencesRequest) =>
  api.put("/notifications/preferences", json(body));
export const saveQuietHours = (api: EnterpriseAdminApi, body: SaveQuietHoursRequest) =>
  api.put("/notifications/quiet-hours", json(body));

// --- IM integrations ---
export const listImIntegrations = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/integrations/settings", { shape: imIntegrationSettings, signal });
export const saveImIntegration = (api: EnterpriseAdminApi, provider: string, body: SaveImIntegrationRequest) =>
  api.put(path`/integrations/settings/${provider}`, json(body));
export const testImIntegration = (api: EnterpriseAdminApi, provider: string) =>
  api.post(path`/integrations/settings/${provider}/test`, undefined, { shape: imTestReply });
export const removeImIntegration = (api: EnterpriseAdminApi, provider: string) =>
  api.delete(path`/integrations/settings/${provider}`);

// --- keys and queries ---
export const ssoKeys = { all: adminFamily("sso"), list: (eid: string) => [...adminFamily("sso"), eid] as const };
export const cloudCredentialKeys = {
  all: adminFamily("cloud-credentials"),
  list: (eid: string) => [...adminFamily("cloud-credentials"), eid] as const,
};
export const cloudAccountKeys = {
  all: adminFamily("cloud-accounts"),
  list: (eid: string) => [...adminFamily("cloud-accounts"), eid] as const,
  diagnose: (eid: string, id: string) => [...adminFamily("cloud-account-diagnose"), eid, id] as const,
};
export const auditLogKeys = {
  all: adminFamily("audit-log"),
  page: (eid: string, filter: AuditFilter & { offset: number }) => [...adminFamily("audit-log"), eid, filter] as const,
};
export const notificationKeys = {
  all: adminFamily("notif"),
  catalog: (eid: string) => [...adminFamily("notif"), "catalog", eid] as const,
  preferences: (eid: string) => [...adminFamily("notif"), "preferences", eid] as const,
  quiet: (eid: string) => [...adminFamily("notif"), "quiet", eid] as const,
};
export const imIntegrationKeys = {
  all: adminFamily("integration-settings"),
  list: (eid: string) => [...adminFamily("integration-settings"), eid] as const,
};

const NO_RETRY = { ...ADMIN_QUERY_DEFAULTS, retry: false } as const;

export const settingsQueries = {
  sso: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...NO_RETRY,
      queryKey: ssoKeys.list(eid),
      queryFn: ({ signal }) => listSso(api, signal),
      staleTime: 20_000,
    }),
  cloudCredentials: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...NO_RETRY,
      queryKey: cloudCredentialKeys.list(eid),
      queryFn: ({ signal }) => listCloudCredentials(api, signal),
      staleTime: 20_000,
    }),
  cloudAccounts: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...NO_RETRY,
      queryKey: cloudAccountKeys.list(eid),
      queryFn: ({ signal }) => listCloudAccounts(api, signal),
      staleTime: 20_000,
    }),
  diagnose: (api: EnterpriseAdminApi, eid: string, id: string) =>
    queryOptions({
      ...NO_RETRY,
      queryKey: cloudAccountKeys.diagnose(eid, id),
      queryFn: ({ signal }) => diagnoseCloudAccount(api, id, signal),
      staleTime: 5_000,
    }),
  auditLog: (api: EnterpriseAdminApi, eid: string, filter: AuditFilter, offset: number) =>
    queryOptions({
      ...NO_RETRY,
      queryKey: auditLogKeys.page(eid, { ...filter, offset }),
      queryFn: ({ signal }) => listAuditLog(api, filter, offset, signal),
      staleTime: 10_000,
    }),
  notificationCatalog: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: notificationKeys.catalog(eid),
      queryFn: ({ signal }) => listNotificationCatalog(api, signal),
      staleTime: 300_000,
    }),
  notificationPreferences: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: notificationKeys.preferences(eid),
      queryFn: ({ signal }) => listNotificationPreferences(api, signal),
    }),
  quietHours: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: notificationKeys.quiet(eid),
      queryFn: ({ signal }) => readQuietHours(api, signal),
    }),
  imIntegrations: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...NO_RETRY,
      queryKey: imIntegrationKeys.list(eid),
      queryFn: ({ signal }) => listImIntegrations(api, signal),
      staleTime: 15_000,
    }),
};
