// White-label scan domains of the enterprise: the issue and binding pages
// (scan domain choice), the custom-domain settings and the simulator.
import { list, optional, record, str, time, type Shape } from "./shape.ts";

export type DomainStatus = "pending" | "verifying" | "active" | "error";

export interface CustomDomain {
  id: string;
  hostname: string;
  status: DomainStatus | (string & {});
  tlsStatus?: DomainStatus | (string & {});
  cnameTarget?: string;
  verifyToken?: string;
  verifiedAt?: number | string;
  createdAt?: number | string;
}

/** POST /quorin/domains */
export interface DomainRequest {
  hostname: string;
}

export const customDomain: Shape<CustomDomain> = record<CustomDomain>({
  id: str,
  hostname: str,
  status: str,
  tlsStatus: optional(str),
  cnameTarget: optional(str),
  verifyToken: optional(str),
  verifiedAt: optional(time),
});
export const domainList = list(customDomain);
