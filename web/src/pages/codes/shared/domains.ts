// Which scan domains a code may carry: the platform default first, then the
// enterprise's verified brand domains.
import type { CustomDomain } from "../../../api/domains";
import { DEFAULT_SCAN_DOMAIN } from "../../../api/domains";

export interface DomainOption {
  host: string;
  label: string;
  isDefault: boolean;
}

export function scanDomainOptions(
  domains: CustomDomain[],
  defaultDomain: string = DEFAULT_SCAN_DOMAIN,
): DomainOption[] {
  const out: DomainOption[] = [{ host: defaultDomain, label: `${defaultDomain} · 平台默认`, isDefault: true }];
  const seen = new Set([defaultDomain.toLowerCase()]);
  for (const d of domains) {
    const host = d.hostname?.trim();
    if (!host || seen.has(host.toLowerCase())) continue;
    if (d.status !== "active" && !d.verifiedAt) continue;
    seen.add(host.toLowerCase());
    out.push({ host, label: `${host} · 品牌域名`, isDefault: false });
  }
  return out;
}
