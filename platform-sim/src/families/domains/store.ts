// White-label scan domains of one enterprise. A domain may carry scan links
// (QR archives, url bindings) only once it is verified.
//
// Verification and the certificate take time, as they do live: "验证" starts
// the DNS check, which ends DNS_CHECK_MS later; the certificate is then
// issued, which ends TLS_ISSUE_MS later. States move on the simulator clock
// whenever a domain is read. Hosts under the reserved ".invalid" name never
// pass the DNS check, and hosts whose first label starts with "notls" never
// get a certificate, so the failures can be seen too.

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
  /** When the running DNS check started. */
  checkStartedAt?: number;
  /** When the running certificate issuance started. */
  tlsStartedAt?: number;
}

export const DNS_CHECK_MS = 15_000;
export const TLS_ISSUE_MS = 20_000;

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
    return [...this.domains.values()]
      .sort((a, b) => a.createdAt - b.createdAt)
      .map((d) => publicDomain(this.advance(d)));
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
    return publicDomain(domain);
  }

  /** Starts the DNS check (again, after a failure); a verified domain stays as it is. */
  verify(id: string): CustomDomain {
    const d = this.advance(this.require(id));
    if (d.status !== "active" && d.status !== "verifying") {
      d.status = "verifying";
      d.checkStartedAt = this.now();
    }
    return publicDomain(d);
  }

  /** Looks at the certificate again: one that failed is requested anew. */
  refresh(id: string): CustomDomain {
    const d = this.advance(this.require(id));
    if (d.status === "active" && d.tlsStatus === "error") {
      d.tlsStatus = "verifying";
      d.tlsStartedAt = this.now();
    }
    return publicDomain(d);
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
        .map((d) => this.advance(d))
        .filter((d) => d.status === "active" || d.verifiedAt !== undefined)
        .map((d) => d.hostname),
    ];
  }

  /** Moves a domain's checks on to where the clock says they are. */
  private advance(d: CustomDomain): CustomDomain {
    const now = this.now();
    if (d.status === "verifying" && d.checkStartedAt !== undefined && now >= d.checkStartedAt + DNS_CHECK_MS) {
      const done = d.checkStartedAt + DNS_CHECK_MS;
      delete d.checkStartedAt;
      if (d.hostname.endsWith(".invalid")) {
        d.status = "error";
      } else {
        d.status = "active";
        d.verifiedAt = done;
        if (d.tlsStatus !== "active") {
          d.tlsStatus = "verifying";
          d.tlsStartedAt = done;
        }
      }
    }
    if (d.tlsStatus === "verifying" && d.tlsStartedAt !== undefined && now >= d.tlsStartedAt + TLS_ISSUE_MS) {
      delete d.tlsStartedAt;
      d.tlsStatus = d.hostname.startsWith("notls") ? "error" : "active";
    }
    return d;
  }

  private require(id: string): CustomDomain {
    const d = this.domains.get(id);
    if (!d) throw new StoreError(404, `域名 ${id} 不存在`);
    return d;
  }
}

/** The wire form (without the running checks' start times). */
export function publicDomain(d: CustomDomain): CustomDomain {
  const { checkStartedAt: _c, tlsStartedAt: _t, ...rest } = d;
  return { ...rest };
}
