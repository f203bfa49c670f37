import { describe, expect, it } from "vitest";
import type { Batch } from "../../../api/batches";
import type { Segment } from "../../../api/segments";
import { DEFAULT_SORT, pageCount, pageOf, qrArchiveHint, sortBatches } from "./history";
import { IdempotencyKeys } from "./idempotency";
import { afterIssue, canIssue, fieldsOverLimit, INITIAL_FORM, settledForm, type IssueFormState } from "./form";
import { draftOf, normalizePrefixInput, prefixError, segmentEditOf, settleSegmentChoice } from "./segment";
import { filterSteps, runFilter } from "./tokenFilter";

describe("segment prefix", () => {
  it.each([
    ["ab1", "AB", undefined],
    ["a-", "A-", "需恰好 2 位字母/数字"],
    ["a", "A", "需恰好 2 位字母/数字"],
    ["", "", undefined],
    ["9z", "9Z", undefined],
    ["é1", "É1", "需恰好 2 位字母/数字"],
  ])("typed %j keeps %j (error %j)", (typed, kept, error) => {
    const value = normalizePrefixInput(typed);
    expect(value).toBe(kept);
    expect(prefixError(value)).toBe(error);
  });

  const seg = (prefix: string, status = "active"): Segment => ({ prefix, status, issuedCount: 0 });
  it.each([
    [[], "", { selected: "", newMode: true }],
    [[seg("Z9", "archived"), seg("A1"), seg("B2")], "", { selected: "A1", newMode: false }],
    [[seg("A1"), seg("B2")], "B2", { selected: "B2", newMode: false }],
    [[seg("A1", "archived"), seg("B2")], "A1", { selected: "B2", newMode: false }],
    [[seg("A1", "archived")], "A1", { selected: "", newMode: false }],
  ])("segments %j with %j selected settle to %j", (segments, selected, expected) => {
    expect(settleSegmentChoice(segments as Segment[], selected)).toEqual(expected);
  });
});

describe("segment choice against the loaded list", () => {
  const seg = (prefix: string, status = "active", defaultResolutionType?: string): Segment => ({
    prefix,
    status,
    issuedCount: 0,
    defaultResolutionType,
  });

  it.each([
    // A segment just created by an issue is kept while the list is read again.
    [[seg("A1")], "N1", { selected: "N1", newMode: false }],
    [[], "N1", { selected: "N1", newMode: false }],
  ])("segments %j with %j selected settle to %j", (segments, selected, expected) => {
    expect(settleSegmentChoice(segments as Segment[], selected)).toEqual(expected);
  });

  it.each([
    ["still loading", undefined, { selectedPrefix: "", newMode: false }],
    ["none", [], { selectedPrefix: "", newMode: true }],
    ["the first open one", [seg("Z9", "archived"), seg("B2")], { selectedPrefix: "B2", newMode: false }],
  ])("a fresh form with segments %s", (_case, segments, expected) => {
    const form = settledForm(INITIAL_FORM, segments);
    expect({ selectedPrefix: form.selectedPrefix, newMode: form.newMode }).toEqual(expected);
  });

  it.each([
    ["a default, none chosen: cleared", seg("A1", "active", "sku"), "", null],
    ["no default, none chosen: left out", seg("A1"), "", ""],
    ["a default, another chosen", seg("A1", "active", "sku"), "item", "item"],
    ["an unknown default, none chosen: left out", seg("A1", "active", "gift"), "", ""],
  ] as const)("save with %s", (_case, segment, type, sent) => {
    const draft = { ...draftOf(segment), type };
    expect(segmentEditOf(segment, draft).defaultResolutionType).toBe(sent);
  });
});

describe("history", () => {
  const b = (batchId: string, count: number, createdAt: number | string, label?: string) =>
    ({ batchId, count, createdAt, label, segmentPrefix: "A1", seqStart: 1, seqEnd: count, byStatus: {} }) as Batch;
  const rows = [b("x", 10, 3, "乙"), b("y", 2, 1, "甲"), b("z", 100, 2)];

  it.each([
    [DEFAULT_SORT, ["x", "z", "y"]],
    [{ column: "count", direction: "ascending" } as const, ["y", "x", "z"]],
    [{ column: "count", direction: "descending" } as const, ["z", "x", "y"]],
    [{ column: "label", direction: "ascending" } as const, ["z", "y", "x"]],
  ])("sorts by %j", (sort, ids) => {
    expect(sortBatches(rows, sort).map((r) => r.batchId)).toEqual(ids);
  });

  it("sorts numbers numerically rather than as text", () => {
    const sorted = sortBatches([b("a", 9, 1), b("b", 10, 1), b("c", 100, 1)], {
      column: "count",
      direction: "ascending",
    });
    expect(sorted.map((r) => r.count)).toEqual([9, 10, 100]);
  });

  it.each([
    [0, 1, 1, 0],
    [8, 1, 1, 8],
    [9, 2, 2, 1],
    [17, 9, 3, 1],
    [17, 0, 1, 8],
  ])("%i rows, page %i → page %i with %i rows", (n, page, shown, count) => {
    const list = Array.from({ length: n }, (_, i) => i);
    const r = pageOf(list, page);
    expect([r.page, r.rows.length]).toEqual([shown, count]);
    expect(pageCount(n)).toBe(Math.max(1, Math.ceil(n / 8)));
  });
});

describe("idempotency keys", () => {
  it("reuses the key for retries of the same form and renews it after a success or a change", () => {
    let n = 0;
    const keys = new IdempotencyKeys(() => `k${++n}`);
    const steps: [string, "send" | "ok", string][] = [
      ["A", "send", "k1"], // first press
      ["A", "send", "k1"], // retry after a failure or a lost answer
      ["B", "send", "k2"], // form changed
      ["A", "send", "k3"], // changed back: still a new request
      ["A", "ok", "k3"], // succeeded
      ["A", "send", "k4"], // same form again after a success: a new batch
    ];
    for (const [form, action, expected] of steps) {
      expect(keys.keyFor(form)).toBe(expected);
      if (action === "ok") keys.succeeded();
    }
  });
});

describe("token filter", () => {
  const tokens = ["A1XYZ", "b2xyz", "C3ABC", "A1ABC", "Q9QQQ"];

  it.each([
    ["xyz", [0, 1]],
    ["A1", [0, 3]],
    ["abc", [2, 3]],
    [" Q9 ", [4]],
    ["none", []],
    [".", []],
  ])("%j matches %j", (query, hits) => {
    const steps = filterSteps(tokens, query, 2);
    let r = steps.next();
    let slices = 0;
    while (!r.done) {
      slices++;
      r = steps.next();
    }
    expect(r.value).toEqual(hits);
    expect(slices).toBe(2); // 5 tokens in slices of 2
  });

  it("runs slice by slice, reports null for an empty query and can be cancelled", () => {
    const queue: (() => void)[] = [];
    const done: (number[] | null)[] = [];
    runFilter(
      tokens,
      "",
      (h) => done.push(h),
      (fn) => queue.push(fn),
    );
    expect(done).toEqual([null]);

    runFilter(
      tokens,
      "a1",
      (h) => done.push(h),
      (fn) => queue.push(fn),
    );
    const cancel = runFilter(
      tokens,
      "c3",
      (h) => done.push(h),
      (fn) => queue.push(fn),
    );
    cancel();
    while (queue.length) queue.shift()!();
    expect(done).toEqual([null, [0, 3]]);
  });
});

describe("QR archive hint", () => {
  it.each([
    [1, undefined],
    [5000, undefined],
    [5001, "二维码图包一次最多 5000 个码,本批 5001 个:请用「导出 VDP CSV」交印刷厂生成二维码。"],
  ])("a batch of %i codes", (count, hint) => {
    expect(qrArchiveHint(count)).toBe(hint);
  });
});

describe("free-text limits of the issue form", () => {
  const ready: IssueFormState = { ...INITIAL_FORM, type: "blank", selectedPrefix: "A1", count: "10" };
  it.each([
    ["all within", {}, []],
    ["a name at the limit, padded", { label: ` ${"名".repeat(200)} ` }, []],
    ["a name one over", { label: "名".repeat(201) }, ["label"]],
    ["a long note", { note: "x".repeat(1001) }, ["note"]],
    // Hidden fields are not sent, so they cannot block.
    ["a segment name outside new-segment mode", { newName: "x".repeat(201) }, []],
    ["a segment name in new-segment mode", { newMode: true, newPrefix: "B2", newName: "x".repeat(201) }, ["newName"]],
    ["a ref for a blank batch", { type: "blank", ref: "x".repeat(201) }, []],
    ["a ref for a SKU batch", { type: "sku", ref: "x".repeat(201) }, ["ref"]],
  ] as [string, Partial<IssueFormState>, string[]][])("%s", (_name, change, over) => {
    const form = { ...ready, ...change } as IssueFormState;
    expect(fieldsOverLimit(form)).toEqual(over);
    if (over.length) expect(canIssue(form, false)).toBe(false);
  });
});

describe("the form after an issue", () => {
  const sent: IssueFormState = {
    ...INITIAL_FORM,
    type: "sku",
    ref: "SKU-1",
    count: "500",
    label: "春季首发",
    note: "首批",
    selectedPrefix: "A1",
  };
  it.each([
    ["clears the batch's own words, keeps what the next batch shares", sent, { ...sent, label: "", note: "" }],
    ["keeps a name typed while the batch was issued", { ...sent, label: "夏季" }, { ...sent, label: "夏季", note: "" }],
    [
      "leaves new-segment mode on the new prefix",
      { ...sent, newMode: true, newPrefix: "B2", newName: "新线" },
      { ...sent, label: "", note: "", newMode: false, newPrefix: "", newName: "", selectedPrefix: "B2" },
    ],
  ] as [string, IssueFormState, IssueFormState][])("%s", (_name, form, want) => {
    expect(afterIssue(form, form.newMode ? form : sent)).toEqual(want);
  });
});
