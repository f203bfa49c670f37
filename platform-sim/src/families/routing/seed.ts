// Demo rule sets: a scan-routing draft, a redemption draft and an archived
// redirect set (the access gate's set is made by the gate's own seed).
import type { SimContext } from "../../context.ts";
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import { experiencesOf } from "../experiences/store.ts";
import type { OrgRouting, RulesetRecord } from "./store.ts";

export function seedDemoRulesets(s: SeedContext, ctx: SimContext): OrgRouting {
  const spring = experiencesOf(ctx, SEED_IDS.demoOrg).experiences.find((e) => e.status === "published");
  const ref = spring?.id ?? "exp_none";
  const at = (ago: number) => s.ago(ago);
  const rulesets: RulesetRecord[] = [
    {
      id: s.prng.id("rs"),
      name: "美国新客分流",
      purpose: "scan_routing",
      rules: [
        {
          id: "r_seed_us_new",
          desc: "美国首次扫码 → 春季新品页",
          match: "all",
          conditions: [
            { dim: "geo.country", op: "eq", value: "US" },
            { dim: "visitor.firstScan", op: "eq", value: true },
          ],
          outcome: { kind: "experience", ref },
        },
      ],
      defaultOutcome: { kind: "experience", ref },
      status: "draft",
      version: 2,
      createdAt: at(6 * DAY),
      updatedAt: at(5 * DAY),
    },
    {
      id: s.prng.id("rs"),
      name: "积分兑换风控",
      purpose: "redemption",
      rules: [
        {
          id: "r_seed_high_risk",
          desc: "高风险 → 拒绝兑换",
          match: "any",
          conditions: [{ dim: "risk.tier", op: "eq", value: "high" }],
          outcome: { kind: "deny", reason: "当前账号存在风险,暂不可兑换" },
        },
      ],
      defaultOutcome: { kind: "allow" },
      status: "draft",
      version: 1,
      createdAt: at(4 * DAY),
      updatedAt: at(4 * DAY),
    },
    {
      id: s.prng.id("rs"),
      name: "日文站跳转(已下线)",
      purpose: "scan_routing",
      rules: [
        {
          id: "r_seed_ja",
          desc: "日语浏览器 → 日文站",
          match: "all",
          conditions: [{ dim: "lang", op: "eq", value: "ja" }],
          outcome: { kind: "redirect", url: "https://www.brand.example/ja" },
        },
      ],
      defaultOutcome: { kind: "experience", ref },
      status: "archived",
      version: 3,
      createdAt: at(40 * DAY),
      updatedAt: at(20 * DAY),
    },
  ];
  return { rulesets };
}
