// The demo enterprise's store connections (one per kind of state the page
// shows) and its destination allowlist (manual and synchronised entries).
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import type { AllowlistRecord, ConnectionRecord, Integrations } from "./store.ts";

export function seedIntegrations(s: SeedContext): Seeded<Integrations, undefined> {
  const { prng, anchor } = s;
  const connection = (
    platform: string,
    shopDomain: string,
    status: string,
    credentialRef: string | undefined,
    checkedAgo: number | undefined,
    ago: number,
  ): ConnectionRecord => ({
    id: prng.id("int"),
    platform,
    shopDomain,
    status,
    ...(credentialRef ? { credentialRef } : {}),
    ...(checkedAgo !== undefined ? { lastCheckedAt: anchor - checkedAgo } : {}),
    createdAt: anchor - ago,
  });
  const connections = [
    connection("shopify", "brand-demo.myshopify.com", "connected", "app:shopify:brand-demo", 2 * HOUR, 80 * DAY),
    connection("woo", "shop.brand-demo.example", "error", "vault:woo", 6 * HOUR, 50 * DAY),
    connection("custom", "outlet.brand-demo.example", "connected", undefined, undefined, 9 * DAY),
  ];
  const entry = (domain: string, source: string, ago: number): AllowlistRecord => ({
    domain,
    source,
    createdAt: anchor - ago,
  });
  const allowlist = [
    entry("www.brand-demo.example", "site", 120 * DAY),
    entry("brand-demo.myshopify.com", "platform_app", 80 * DAY),
    entry("manual.brand-demo.example", "manual", 30 * DAY),
    entry("download.brand-demo.example", "manual", 4 * DAY),
    // The demo experiences' destinations (their links and shop buttons).
    entry("brand.example", "manual", 30 * DAY),
    entry("shop.brand.example", "site", 20 * DAY),
    entry("apps.partner.example", "platform_app", 4 * DAY),
  ];
  return { orgs: { [SEED_IDS.demoOrg]: { connections, allowlist } } };
}
