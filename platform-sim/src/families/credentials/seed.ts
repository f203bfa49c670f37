// The demo enterprise's credentials: Meta configured by the enterprise, the
// receipt OCR provided platform-wide.
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import type { Credentials, StoredCredential } from "./store.ts";

export function seedCredentials(s: SeedContext): Seeded<Credentials, undefined> {
  const { prng, anchor } = s;
  const demo: Credentials = new Map<string, StoredCredential>([
    [
      "meta",
      {
        values: { pixelId: "1234567890123", accessToken: `EAAB${prng.hex(40)}`, ldu: "false" },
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
