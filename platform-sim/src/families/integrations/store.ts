// Store connections and the scan destination allowlist of one enterprise. The
// allowlist is the one list every destination check reads: the integrations
// page maintains it, the experience builder and the scan landing page read it.
import type { AllowlistEntry, StoreConnection } from "../../../../contract/integrations.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { seedIntegrations } from "./seed.ts";

export interface ConnectionRecord extends StoreConnection {
  createdAt: number;
}

export interface AllowlistRecord extends AllowlistEntry {
  createdAt: number;
}

export interface Integrations {
  connections: ConnectionRecord[];
  allowlist: AllowlistRecord[];
}

export const integrations = enterpriseState<Integrations>("integrations", {
  empty: () => ({ connections: [], allowlist: [] }),
  seed: (s) => seedIntegrations(s),
});

const HOST = /^(?=.{4,253}$)([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$/;

/** A lower-case host name without scheme, port or path; undefined when it is none. */
export function hostName(raw: string): string | undefined {
  const v = raw.trim().toLowerCase().replace(/\.$/, "");
  return HOST.test(v) ? v : undefined;
}

/** An allowlist domain: a host name, optionally written "*.host" (subdomains pass either way). */
export function allowlistDomain(raw: string): string | undefined {
  const v = raw.trim().toLowerCase();
  const wildcard = v.startsWith("*.");
  const host = hostName(wildcard ? v.slice(2) : v);
  return host && (wildcard ? `*.${host}` : host);
}

/** The enterprise's allowlisted domains, as the destination checks take them. */
export function allowlistDomains(ctx: SimContext, orgId: string): string[] {
  return integrations.of(ctx, orgId).allowlist.map((e) => e.domain);
}
