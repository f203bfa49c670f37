import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { EVAL_CASES } from "../../contract/routing/cases.ts";
import { evaluate, pickSplit } from "../../contract/routing/evaluate.ts";
import { countryCode, formatIpv4, parseIpv4, parseRange } from "../../contract/routing/ip.ts";
import { operatorsFor, outcomeSummary } from "../../contract/routing/model.ts";
import { refusalText, validateRuleset } from "../../contract/routing/validate.ts";

const ok = (extra: Record<string, unknown> = {}) => ({
  purpose: "scan_routing",
  default: { kind: "experience", ref: "exp_1" },
  rules: [],
  ...extra,
});

describe("rule set validation", () => {
  const cases: Array<[string, unknown, string[]]> = [
    ["not a record", [], ["ruleset 必须是对象"]],
    ["a sound set", ok(), []],
    [
      "purpose, fallback and rules all wrong, in that order",
      { purpose: "x", rules: {} },
      ["非法 purpose:x", "default 兜底动作必填(《22》§4)", "rules 必须是数组"],
    ],
    [
      "outcome kinds outside the purpose (after switching the purpose)",
      ok({ rules: [{ id: "r1", match: "all", conditions: [], outcome: { kind: "deny" } }] }),
      ["rules[0]:outcome.kind=deny 不属于 purpose=scan_routing 的允许子集"],
    ],
    [
      "kind checks are skipped when the purpose is invalid",
      { purpose: "nope", default: { kind: "deny" }, rules: [] },
      ["非法 purpose:nope"],
    ],
    [
      "rule fields, conditions and a missing outcome",
      ok({
        rules: [
          {
            match: "some",
            conditions: [
              { op: "eq", value: 1 },
              { dim: "lang", op: "like", value: "x" },
            ],
          },
          { id: "r2", match: "all", conditions: "x" },
        ],
      }),
      [
        "rules[0]:缺 id",
        "rules[0]:match 必须是 all|any",
        "rules[0].conditions[0]:缺 dim",
        "rules[0].conditions[1]:未知 op=like",
        "rules[0]:必须有 outcome 或 rollout",
        "rules[1]:conditions 必须是数组",
        "rules[1]:必须有 outcome 或 rollout",
      ],
    ],
    [
      "rollouts",
      ok({
        rules: [
          { id: "r1", match: "all", conditions: [], rollout: { splits: [] } },
          {
            id: "r2",
            match: "all",
            conditions: [],
            rollout: {
              salt: "s",
              splits: [
                { weight: 0, outcome: { kind: "redirect", url: "https://a.example" } },
                { weight: 2, outcome: {} },
              ],
            },
          },
        ],
      }),
      [
        "rules[0].rollout:缺 salt",
        "rules[0].rollout:splits 不能为空",
        "rules[1].rollout.splits[0]:weight 必须为正数",
        "rules[1].rollout.splits[1]:outcome 缺 kind",
      ],
    ],
    [
      "outcomes without their reference",
      ok({
        default: { kind: "experience" },
        rules: [
          { id: "r1", match: "all", conditions: [], outcome: { kind: "redirect", url: " " } },
          { id: "r2", match: "all", conditions: [], outcome: { kind: "campaign" } },
        ],
      }),
      [
        "default:outcome.ref 必填(展示落地体验)",
        "rules[0]:outcome.url 必填(跳转外链)",
        "rules[1]:outcome.ref 必填(进入营销活动)",
      ],
    ],
    [
      "redemption price overrides need an item and a number",
      { purpose: "redemption", default: { kind: "price_override", itemId: "it_1" }, rules: [] },
      ["default:outcome.costPoints 必须为数字"],
    ],
    [
      "condition values: blank numbers, empty lists, between pairs, CIDRs",
      ok({
        rules: [
          {
            id: "r1",
            match: "all",
            conditions: [
              { dim: "visitor.visitCount", op: "gt" },
              { dim: "geo.country", op: "in", value: [] },
              { dim: "time.hourOfDay", op: "between", value: [null, null] },
              { dim: "time.hourOfDay", op: "between", value: [9, 3] },
              { dim: "ip", op: "cidr", value: ["10.0.0.0/33"] },
              { dim: "geo.country", op: "eq" },
              { dim: "geo.country", op: "exists" },
            ],
            outcome: { kind: "experience", ref: "e" },
          },
        ],
      }),
      [
        "rules[0].conditions[0]:gt 需要数值",
        "rules[0].conditions[1]:in 需要至少一个取值",
        "rules[0].conditions[2]:between 需要 [最小, 最大] 数值",
        "rules[0].conditions[3]:between 最小值大于最大值",
        "rules[0].conditions[4]:非法 CIDR 10.0.0.0/33",
        "rules[0].conditions[5]:eq 缺取值",
      ],
    ],
  ];
  for (const [name, input, want] of cases) it(name, () => assert.deepEqual(validateRuleset(input), want));

  it("the refusal joins the messages", () => {
    assert.equal(refusalText(["a", "b"]), "请先修正:a;b");
  });
});

describe("operators by value type, outcome summaries", () => {
  const ops: Array<[string, string[]]> = [
    ["device.isWechat", ["eq", "ne", "exists"]],
    ["visitor.visitCount", ["eq", "ne", "gt", "gte", "lt", "lte", "between", "exists"]],
    ["geo.country", ["eq", "ne", "in", "not_in", "exists"]],
    ["ip", ["eq", "ne", "in", "not_in", "exists"]],
    ["net.asn", ["eq", "ne"]],
  ];
  for (const [dim, want] of ops) it(dim, () => assert.deepEqual(operatorsFor(dim), want));

  it("summaries", () => {
    assert.equal(outcomeSummary(undefined), "未设置动作");
    assert.equal(outcomeSummary({ kind: "experience", ref: "exp_1" }), "展示落地体验 · exp_1");
    assert.equal(outcomeSummary({ kind: "price_override", itemId: "it_9", costPoints: 5 }), "积分改价 · it_9");
    assert.equal(outcomeSummary({ kind: "mystery" }), "mystery");
  });
});

describe("IPv4 ranges and countries", () => {
  const ranges: Array<[string, [string, string] | undefined]> = [
    ["1.2.3.4", ["1.2.3.4", "1.2.3.4"]],
    [" 10.1.2.3/8 ", ["10.0.0.0", "10.255.255.255"]],
    ["0.0.0.0/0", ["0.0.0.0", "255.255.255.255"]],
    ["203.0.113.77/32", ["203.0.113.77", "203.0.113.77"]],
    ["10.0.0.0/33", undefined],
    ["256.1.1.1", undefined],
    ["1.2.3", undefined],
    ["1.2.3.4/", undefined],
    ["1.2.3.4/x", undefined],
  ];
  for (const [text, want] of ranges)
    it(JSON.stringify(text), () => {
      const r = parseRange(text);
      assert.deepEqual(r && [formatIpv4(r.start), formatIpv4(r.end)], want);
    });

  it("uint32 order, most significant byte first", () => {
    assert.equal(parseIpv4("255.255.255.255"), 4294967295);
    assert.equal(parseIpv4("1.0.0.0"), 16777216);
    assert.equal(formatIpv4(3221225985), "192.0.2.1");
  });

  it("country codes", () => {
    assert.deepEqual(["us", " CN ", "USA", "1A", ""].map(countryCode), ["US", "CN", undefined, undefined, undefined]);
  });
});

describe("judging core", () => {
  for (const c of EVAL_CASES)
    it(c.name, () => {
      const d = evaluate({ rules: c.rules, default: c.default }, c.dims, c.bucketKey);
      assert.deepEqual([d.matchedRuleId ?? null, d.outcome.kind], [c.matched, c.kind]);
    });

  it("a rollout gives the same key the same split, and splits keys by weight", () => {
    const rollout = {
      salt: "s",
      splits: [
        { weight: 1, outcome: { kind: "experience", ref: "a" } },
        { weight: 3, outcome: { kind: "experience", ref: "b" } },
      ],
    };
    assert.deepEqual(pickSplit(rollout, "k1"), pickSplit(rollout, "k1"));
    let b = 0;
    for (let i = 0; i < 2000; i++) if (pickSplit(rollout, `key-${i}`).ref === "b") b++;
    assert.ok(b > 1300 && b < 1700, `b got ${b} of 2000`);
  });
});
