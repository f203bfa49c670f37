// The demo enterprise's credentials: its WooCommerce shop configured by the
// enterprise, the receipt OCR provided platform-wide. No advertising platform
// is configured, so the dashboard's checklist still has that step open.
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import type { Credentials, StoredCredential } from "./store.ts";

export function seedCredentials(s: SeedContext): Seeded<Credentials, undefined> {
  const { prng, anchor } = s;
  const demo: Credentials = new Map<string, StoredCredential>([
    [
      "woo",
      {
        values: {
          siteUrl: "https://shop.brand-demo.example",
          consumerKey: `ck_${prng.hex(32)}`,
          consumerSecret: `cs_${prng.hex(32)}`,
        },
        scope: "enterprise",
        rotatedAt: anchor - 12 * DAY,
      },
    ],
    [
      "veryfi",
      {
        values: { clientId: "vf_platform_shared", apiKey: prng.hex(32) },
        scope: "platform",
        rotatedAt: anchor - 45 * DAY,
      },
    ],
  ]);
  return { orgs: { [SEED_IDS.demoOrg]: demo } };
}
