// White-label scan domains of the enterprise.
import { queryOptions } from "@tanstack/react-query";
import { familyKeys } from "./query";
import { getJson, path, postJson, callNoContent } from "./endpoint";

/** The platform's default scan domain, printed on codes unless a brand domain is chosen. */
export const DEFAULT_SCAN_DOMAIN = "qr.quorin.example";

export interface CustomDomain {
  id: string;
  hostname: string;
  status: string;
  tlsStatus?: string;
  cnameTarget?: string;
  verifyToken?: string;
  verifiedAt?: number | string;
}

/** GET /quorin/domains */
export const listDomains = (signal?: AbortSignal) => getJson<CustomDomain[]>("/quorin/domains", { signal });

/** POST /quorin/domains */
export const addDomain = (hostname: string) => postJson<CustomDomain>("/quorin/domains", { hostname });

/** POST /quorin/domains/{id}/verify */
export const verifyDomain = (id: string) => postJson<CustomDomain>(path`/quorin/domains/${id}/verify`);

/** POST /quorin/domains/{id}/refresh */
export const refreshDomain = (id: string) => postJson<CustomDomain>(path`/quorin/domains/${id}/refresh`);

/** DELETE /quorin/domains/{id} */
export const deleteDomain = (id: string) => callNoContent("DELETE", path`/quorin/domains/${id}`);

export const domainKeys = {
  ...familyKeys("domains"),
  list: () => ["domains", "list"] as const,
};

export const domainQueries = {
  list: () => queryOptions({ queryKey: domainKeys.list(), queryFn: ({ signal }) => listDomains(signal) }),
};
