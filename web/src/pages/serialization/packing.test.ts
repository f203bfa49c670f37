import { describe, expect, it } from "vitest";
import {
  applyLinkAnswer,
  applyScan,
  defaultSkuCode,
  finishMessage,
  packedCount,
  renamedTitle,
  REPEATED_PENDING,
  shortCode,
  tokensToSend,
  type ScanEntry,
} from "./packing";

const BOX = "PKBOX000000001";
const p = (token: string): ScanEntry => ({ token, state: "pending" });
const ok = (token: string): ScanEntry => ({ token, state: "ok" });

describe("short code", () => {
  it.each([
    ["", ""],
    ["ABCDEFGHIJKL", "ABCDEFGHIJKL"],
    ["ABCDEFGHIJKLM", "ABCDEFGHIJ…"],
    ["A1B2C3D4E5F6G7", "A1B2C3D4E5…"],
  ])("%j → %j", (token, shown) => expect(shortCode(token)).toBe(shown));
});

describe("scan rules", () => {
  it.each<[string, ScanEntry[], string, ScanEntry[]]>([
    ["a new code goes first as pending", [p("A")], "B", [p("B"), p("A")]],
    [
      "the container's own code goes first as self and replaces its entry",
      [p("A"), p(BOX)],
      BOX,
      [{ token: BOX, state: "self", reason: "不能装自己" }, p("A")],
    ],
    [
      "a second scan of a pending code keeps it pending where it stands and shows the duplicate",
      [p("B"), p("A")],
      "A",
      [p("B"), { token: "A", state: "pending", reason: REPEATED_PENDING }],
    ],
    ["a received code scanned again is dup too", [ok("A")], "A", [{ token: "A", state: "dup", reason: "重复·已拦" }]],
    [
      "self stays self when scanned again",
      [{ token: BOX, state: "self", reason: "不能装自己" }],
      BOX,
      [{ token: BOX, state: "self", reason: "不能装自己" }],
    ],
  ])("%s", (_name, before, code, after) => {
    expect(applyScan(before, code, BOX)).toEqual(after);
  });

  it("a child scanned twice before the finish is still sent and counted once", () => {
    const list = applyScan(applyScan(applyScan([], "A", BOX), "B", BOX), "A", BOX);
    expect(tokensToSend(list)).toEqual(["B", "A"]);
    expect(packedCount(list)).toBe(2);
    expect(applyLinkAnswer(list, ["B", "A"], { linked: 2, skipped: [] })).toEqual([ok("B"), ok("A")]);
  });

  it("adds a removed code again as pending", () => {
    let list = applyScan(applyScan([], "A", BOX), "A", BOX);
    list = list.filter((e) => e.token !== "A");
    expect(applyScan(list, "A", BOX)).toEqual([p("A")]);
  });
});

describe("finishing a box", () => {
  it("sends only the pending entries, never self, dup or already received ones", () => {
    const list: ScanEntry[] = [
      p("D"),
      ok("C"),
      { token: "B", state: "dup", reason: "重复·已拦" },
      { token: BOX, state: "self", reason: "不能装自己" },
      p("A"),
    ];
    expect(tokensToSend(list)).toEqual(["D", "A"]);
    expect(packedCount(list)).toBe(3);
  });

  it("marks skipped entries dup with the platform's reason and the others received", () => {
    const list = [p("E"), p("D"), ok("C"), p("A")];
    const sent = ["D", "A"]; // E was scanned while the request ran
    const after = applyLinkAnswer(list, sent, {
      linked: 1,
      skipped: [{ token: "A", reason: "已装在 PKX 内,请先拆箱" }],
    });
    expect(after).toEqual([p("E"), ok("D"), ok("C"), { token: "A", state: "dup", reason: "已装在 PKX 内,请先拆箱" }]);
    // A second finish sends E alone.
    expect(tokensToSend(after)).toEqual(["E"]);
  });

  it.each([
    [{ linked: 3, skipped: [] }, "装箱完成:成功装入 3 件。"],
    [{ linked: 2, skipped: [{ token: "A", reason: "x" }] }, "装箱完成:成功装入 2 件,1 件被拦(见列表)。"],
  ])("reports %j as %j", (answer, text) => expect(finishMessage(answer)).toBe(text));
});

describe("registry", () => {
  it("builds a default SKU code from the name's first 40 characters and five random letters or digits", () => {
    const name = "茶".repeat(45);
    const code = defaultSkuCode(name);
    expect(code).toMatch(new RegExp(`^${"茶".repeat(40)}-[a-z0-9]{5}$`));
    expect(defaultSkuCode("水", () => 0)).toBe("水-aaaaa");
    expect(defaultSkuCode("水", () => 0.9999)).toBe("水-99999");
  });

  it.each([
    ["水", "  水  ", undefined],
    ["水", "   ", undefined],
    ["水", " 山泉水 ", "山泉水"],
  ])("renaming %j to %j sends %j", (current, typed, sent) => expect(renamedTitle(current, typed)).toBe(sent));
});
