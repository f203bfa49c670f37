// The demo enterprise's suppression list: a few opt-outs of each identifier kind.
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import type { IdentifierType, SuppressionRecord } from "./store.ts";

export function seedSuppression(s: SeedContext): Seeded<SuppressionRecord[], undefined> {
  const { prng, anchor } = s;
  const rows: Array<[IdentifierType, string, string | undefined, string | undefined, number]> = [
    ["email", "amy.chen@example.com", "marketing", "邮件退订链接", 40 * DAY],
    ["phone", "+8613900001234", undefined, "客服来电要求不再发送短信", 21 * DAY],
    ["email", "j.smith@example.org", "ads", "GDPR 删除请求", 9 * DAY],
    ["profile", "prf_7f3a9c21d0e4", undefined, undefined, 3 * DAY],
    ["email", "li.wei@example.net", undefined, undefined, 5 * HOUR],
  ];
  const list: SuppressionRecord[] = rows.map(([identifierType, identifierValue, scope, reason, ago]) => ({
    id: prng.id("sup"),
    identifierType,
    identifierValue,
    ...(scope ? { scope } : {}),
    ...(reason ? { reason } : {}),
    ts: anchor - ago,
    history: [{ action: "suppressed", by: "consumer", ts: anchor - ago, ...(reason ? { reason } : {}) }],
  }));
  return { orgs: { [SEED_IDS.demoOrg]: list } };
}
