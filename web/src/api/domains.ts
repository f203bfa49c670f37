// White-label scan domains of the enterprise.
import { queryOptions } from "@tanstack/react-query";
import {
  customDomain,
  domainList,
  type CustomDomain,
  type DomainRequest,
  type DomainStatus,
} from "@contract/domains.ts";
import { callNoContent, getJson, path, postJson } from "./endpoint";
import { familyKeys } from "./query";

export type { CustomDomain, DomainRequest, DomainStatus };

/** The platform's default scan domain, printed on codes unless a brand domain is chosen. */
export const DEFAULT_SCAN_DOMAIN = "qr.quorin.example";

/** GET /quorin/domains */
export const listDomains = (signal?: AbortSignal) => getJson("/quorin/domains", { signal, shape: domainList });

/** POST /quorin/domains */
export const addDomain = (hostname: string) =>
  postJson("/quorin/domains", { hostname } satisfies DomainRequest, { shape: customDomain });

/** POST /quorin/domains/{id}/verify */
export const verifyDomain = (id: string) => postJson(path`/quorin/domains/${id}/verify`, {}, { shape: customDomain });

/** POST /quorin/domains/{id}/refresh */
export const refreshDomain = (id: string) => postJson(path`/quorin/domains/${id}/refresh`, {}, { shape: customDomain });

/** DELETE /quorin/domains/{id} */
export const deleteDomain = (id: string) => callNoContent("DELETE", path`/quorin/domains/${id}`);

export const domainKeys = {
  ...familyKeys("domains"),
  list: () => ["domains", "list"] as const,
};

export const domainQueries = {
  list: () => queryOptions({ queryKey: domainKeys.list(), queryFn: ({ signal }) => listDomains(signal) }),
};
