// White-label scan domains of one enterprise. A domain may carry scan links
// (QR archives, url bindings) only once it is verified.

import type { CustomDomain as WireDomain } from "../../../../contract/domains.ts";
import { DEFAULT_SCAN_DOMAIN, type IdSource, StoreError, randomId } from "../codes/store.ts";

export type DomainStatus = "pending" | "verifying" | "active" | "error";

export interface CustomDomain extends WireDomain {
  id: string;
  hostname: string;
  status: DomainStatus;
  tlsStatus: DomainStatus;
  cnameTarget?: string;
  verifyToken?: string;
  verifiedAt?: number;
  createdAt: number;
}

const HOSTNAME = /^(?=.{4,253}$)([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$/;

export function isHostname(value: string): boolean {
  return HOSTNAME.test(value);
}

export class DomainStore {
  private readonly domains = new Map<string, CustomDomain>();

  constructor(
    private readonly now: () => number = Date.now,
    private readonly newId: IdSource = randomId,
  ) {}

  list(): CustomDomain[] {
    return [...this.domains.values()].sort((a, b) => a.createdAt - b.createdAt).map((d) => ({ ...d }));
  }

  add(hostnameRaw: string, seed?: Partial<CustomDomain>): CustomDomain {
    const hostname = hostnameRaw.trim().toLowerCase().replace(/\.$/, "");
    if (!isHostname(hostname)) throw new StoreError(400, `域名格式不正确:${hostnameRaw}`);
    if (hostname === DEFAULT_SCAN_DOMAIN) throw new StoreError(409, "平台默认域名无需添加");
    for (const d of this.domains.values())
      if (d.hostname === hostname) throw new StoreError(409, `域名 ${hostname} 已添加`);
    const domain: CustomDomain = {
      id: this.newId("dom"),
      hostname,
      status: "pending",
      tlsStatus: "pending",
      cnameTarget: `edge.${DEFAULT_SCAN_DOMAIN}`,
      verifyToken: `quorin-verify=${this.newId("v").slice(2)}`,
      createdAt: this.now(),
      ...seed,
    };
    this.domains.set(domain.id, domain);
    return { ...domain };
  }

  /** The simulator's DNS always answers: verification succeeds, the certificate follows on refresh. */
  verify(id: string): CustomDomain {
    const d = this.require(id);
    d.status = "active";
    d.verifiedAt = this.now();
    if (d.tlsStatus !== "active") d.tlsStatus = "verifying";
    return { ...d };
  }

  refresh(id: string): CustomDomain {
    const d = this.require(id);
    if (d.status === "active") d.tlsStatus = "active";
    return { ...d };
  }

  remove(id: string): void {
    this.require(id);
    this.domains.delete(id);
  }

  /** Hosts that scan links and url bindings may point at: the default and verified domains. */
  scanHosts(): string[] {
    return [
      DEFAULT_SCAN_DOMAIN,
      ...[...this.domains.values()]
        .filter((d) => d.status === "active" || d.verifiedAt !== undefined)
        .map((d) => d.hostname),
    ];
  }

  private require(id: string): CustomDomain {
    const d = this.domains.get(id);
    if (!d) throw new StoreError(404, `域名 ${id} 不存在`);
    return d;
  }
}
