// One table of visitors and the decisions they must get, run against the
// judging core itself and against the platform's simulation endpoint (which
// the page's simulation calls), so the two cannot drift.
import type { Outcome, Rule } from "./model.ts";

export interface EvalCase {
  name: string;
  rules: Rule[];
  default: Outcome;
  dims: Record<string, unknown>;
  bucketKey?: string;
  matched: string | null;
  kind: string;
}

const exp = (ref: string): Outcome => ({ kind: "experience", ref });
const r = (id: string, conditions: Rule["conditions"], outcome: Outcome, match: Rule["match"] = "all"): Rule => ({
  id,
  match,
  conditions,
  outcome,
});
const FALLBACK = exp("exp_fallback");

export const EVAL_CASES: EvalCase[] = [
  {
    name: "first matching rule wins, top to bottom",
    rules: [r("r_us", [{ dim: "geo.country", op: "eq", value: "US" }], exp("exp_us")), r("r_any", [], exp("exp_any"))],
    default: FALLBACK,
    dims: { "geo.country": "US" },
    matched: "r_us",
    kind: "experience",
  },
  {
    name: "no condition is a catch-all",
    rules: [r("r_us", [{ dim: "geo.country", op: "eq", value: "US" }], exp("exp_us")), r("r_all", [], exp("exp_all"))],
    default: FALLBACK,
    dims: { "geo.country": "JP" },
    matched: "r_all",
    kind: "experience",
  },
  {
    name: "nothing matches: the fallback",
    rules: [r("r_us", [{ dim: "geo.country", op: "eq", value: "US" }], exp("exp_us"))],
    default: { kind: "redirect", url: "https://www.brand.example/" },
    dims: {},
    matched: null,
    kind: "redirect",
  },
  {
    name: "all needs every condition",
    rules: [
      r(
        "r_ios_new",
        [
          { dim: "device.os", op: "eq", value: "ios" },
          { dim: "visitor.firstScan", op: "eq", value: true },
        ],
        exp("exp_ios"),
      ),
    ],
    default: FALLBACK,
    dims: { "device.os": "ios", "visitor.firstScan": false },
    matched: null,
    kind: "experience",
  },
  {
    name: "any needs one condition",
    rules: [
      r(
        "r_either",
        [
          { dim: "device.os", op: "eq", value: "ios" },
          { dim: "lang", op: "in", value: ["ja", "de"] },
        ],
        { kind: "campaign", ref: "cmp_1" },
        "any",
      ),
    ],
    default: FALLBACK,
    dims: { "device.os": "android", lang: "de" },
    matched: "r_either",
    kind: "campaign",
  },
  {
    name: "between is inclusive, a blank side is open",
    rules: [
      r("r_night", [{ dim: "time.hourOfDay", op: "between", value: [22, null] }], exp("exp_night")),
      r("r_day", [{ dim: "time.hourOfDay", op: "between", value: [8, 18] }], exp("exp_day")),
    ],
    default: FALLBACK,
    dims: { "time.hourOfDay": 18 },
    matched: "r_day",
    kind: "experience",
  },
  {
    name: "comparisons on numbers",
    rules: [r("r_loyal", [{ dim: "visitor.visitCount", op: "gte", value: 3 }], exp("exp_loyal"))],
    default: FALLBACK,
    dims: { "visitor.visitCount": 3 },
    matched: "r_loyal",
    kind: "experience",
  },
  {
    name: "a missing dimension fails positive tests and passes their negation",
    rules: [
      r("r_eq", [{ dim: "geo.country", op: "eq", value: "US" }], exp("exp_a")),
      r("r_not_in", [{ dim: "geo.country", op: "not_in", value: ["US", "CA"] }], { kind: "ai_decide" }),
    ],
    default: FALLBACK,
    dims: {},
    matched: "r_not_in",
    kind: "ai_decide",
  },
  {
    name: "cidr and not_cidr on the address",
    rules: [
      r("r_office", [{ dim: "ip", op: "cidr", value: ["10.0.0.0/8", "192.168.1.7"] }], exp("exp_office")),
      r("r_outside", [{ dim: "ip", op: "not_cidr", value: "10.0.0.0/8" }], exp("exp_outside")),
    ],
    default: FALLBACK,
    dims: { ip: "10.20.30.40" },
    matched: "r_office",
    kind: "experience",
  },
  {
    name: "contains matches any keyword, ignoring case",
    rules: [r("r_amazon", [{ dim: "net.asOrg", op: "contains", value: ["amazon", "google"] }], { kind: "deny" })],
    default: { kind: "allow" },
    dims: { "net.asOrg": "AMAZON-02" },
    matched: "r_amazon",
    kind: "deny",
  },
  {
    name: "exists and not_exists",
    rules: [r("r_hint", [{ dim: "visitor.segmentHint", op: "exists" }], exp("exp_hint"))],
    default: FALLBACK,
    dims: { "visitor.segmentHint": "" },
    matched: null,
    kind: "experience",
  },
  {
    name: "a rollout splits by weight (all weight on one split)",
    rules: [
      {
        id: "r_ab",
        match: "all",
        conditions: [],
        rollout: {
          salt: "spring",
          splits: [
            { weight: 1e-9, outcome: exp("exp_a") },
            { weight: 1e9, outcome: { kind: "redirect", url: "https://shop.brand.example/b" } },
          ],
        },
      },
    ],
    default: FALLBACK,
    dims: {},
    bucketKey: "visitor-42",
    matched: "r_ab",
    kind: "redirect",
  },
];
