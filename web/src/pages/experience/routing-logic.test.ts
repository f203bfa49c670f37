import { describe, expect, it } from "vitest";
import { addToList, atLeastOne, rangeText, verdictRule } from "./gate-logic";
import {
  changeDimension,
  changeOperator,
  moveRule,
  newRule,
  newRuleId,
  ruleSubtitle,
  toContext,
} from "./routing-logic";

describe("condition edits keep operators coupled to the dimension's type", () => {
  const cases: Array<[string, { dim: string; op: string; value?: unknown }, string, string]> = [
    ["number between → text: eq", { dim: "visitor.visitCount", op: "between", value: [1, 3] }, "geo.region", "eq"],
    ["enum in → text keeps in", { dim: "geo.country", op: "in", value: ["US"] }, "ip", "in"],
    ["enum not_in → bool: eq", { dim: "lang", op: "not_in", value: ["ja"] }, "device.isWechat", "eq"],
    ["number gt → outside the catalogue: eq", { dim: "time.hourOfDay", op: "gt", value: 3 }, "net.asn", "eq"],
    ["bool exists → number keeps exists", { dim: "visitor.firstScan", op: "exists" }, "visitor.visitCount", "exists"],
  ];
  for (const [name, c, dim, op] of cases) it(name, () => expect(changeDimension(c as never, dim)).toEqual({ dim, op }));

  it("changing the operator clears the value", () => {
    expect(changeOperator({ dim: "geo.country", op: "eq", value: "US" }, "in")).toEqual({
      dim: "geo.country",
      op: "in",
    });
  });
});

describe("rules", () => {
  it("ids are r_ + time in base 36 + _ + a counter in base 36", () => {
    const a = newRuleId(1_700_000_000_000);
    const b = newRuleId(1_700_000_000_000);
    expect(a).toMatch(/^r_loyw3v28_[0-9a-z]+$/);
    expect(a).not.toBe(b);
  });

  it("a new rule: empty name, all, no conditions, experience", () => {
    expect(newRule("r_1")).toEqual({
      id: "r_1",
      desc: "",
      match: "all",
      conditions: [],
      outcome: { kind: "experience" },
    });
  });

  it("moves swap neighbours and stop at the ends", () => {
    const rules = [newRule("a"), newRule("b"), newRule("c")];
    expect(moveRule(rules, 1, -1).map((r) => r.id)).toEqual(["b", "a", "c"]);
    expect(moveRule(rules, 2, 1)).toBe(rules);
  });

  it("subtitles", () => {
    const r = newRule("x");
    expect(ruleSubtitle(r, "放行")).toBe("无条件(全部命中) → 放行");
    expect(ruleSubtitle({ ...r, match: "any", conditions: [{ dim: "lang", op: "eq", value: "ja" }] }, "S")).toBe(
      "1 个条件 · 任一满足 → S",
    );
  });
});

describe("samples become simulation contexts", () => {
  it("values follow the dimension's type, rows without a dimension are skipped, a blank key is k", () => {
    expect(
      toContext({
        bucketKey: "  ",
        rows: [
          { dim: "device.isWechat", value: "true" },
          { dim: "visitor.firstScan", value: "yes" },
          { dim: "visitor.visitCount", value: "3" },
          { dim: "geo.country", value: "JP" },
          { dim: "", value: "x" },
        ],
      }),
    ).toEqual({
      bucketKey: "k",
      dims: { "device.isWechat": true, "visitor.firstScan": false, "visitor.visitCount": 3, "geo.country": "JP" },
    });
  });
});

describe("gate list inputs and numbers", () => {
  const cases: Array<
    [string, Parameters<typeof addToList>[2], (string | number)[], string, (string | number)[], string[]]
  > = [
    ["two ASNs and a word", "asn", [], "16509, 14618  AMAZON", [16509, 14618], ["AMAZON"]],
    ["duplicates dropped", "asn", [16509], "16509,16509 8075", [16509, 8075], []],
    ["countries upper-cased, non-codes refused", "country", ["US"], "cn, usa de", ["US", "CN", "DE"], ["usa"]],
    ["CIDRs checked", "cidr", [], "10.0.0.0/8 10.0.0.0/33 1.2.3.4", ["10.0.0.0/8", "1.2.3.4"], ["10.0.0.0/33"]],
    ["browsers lower-cased", "browser", [], "Chrome,WeChat", ["chrome", "wechat"], []],
  ];
  for (const [name, kind, current, text, next, refused] of cases)
    it(name, () => expect(addToList(current, text, kind)).toEqual({ next, refused }));

  it("visit limits below 1, blank or not whole become 1", () => {
    expect(["0", "", "-3", "2.5", "abc", "7"].map(atLeastOne)).toEqual([1, 1, 1, 1, 1, 7]);
  });

  it("兜底放行 only when the fallback allows", () => {
    expect(verdictRule({ outcome: { kind: "allow" }, dims: {} })).toBe("兜底放行");
    expect(verdictRule({ outcome: { kind: "deny" }, dims: {} })).toBeUndefined();
    expect(verdictRule({ outcome: { kind: "deny" }, matchedRuleId: "gate.ip.blocklist", dims: {} })).toBe(
      "命中 gate.ip.blocklist",
    );
  });

  it("ranges as dotted quads", () => {
    expect(rangeText({ startIp: 3325256704, endIp: 3325256959 })).toBe("198.51.100.0 – 198.51.100.255");
  });
});
