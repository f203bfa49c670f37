import { describe, expect, it } from "vitest";
import { overviewStats, type OverviewReads } from "../../../api/admin";
import { alerts, noRoleCard, pendingCard, totalCard, unassignedCard } from "./overview-logic";

const ok = <T>(value: T): PromiseFulfilledResult<T> => ({ status: "fulfilled", value });
const failed: PromiseRejectedResult = { status: "rejected", reason: new Error("x") };
const reads = (over: Partial<OverviewReads> = {}): OverviewReads => ({
  members: ok([
    { id: "a", roleIds: ["r"] },
    { id: "b", roleIds: [], roles: [{ name: "viewer" }] },
    { id: "c", roles: [{ name: "x" }] },
  ]),
  shops: ok({ data: [{}], total: 4 }),
  grants: ok([{ shopId: "s1" }, { shopId: "s1" }, { shopId: "s2" }, { shopId: "" }]),
  pending: ok([{}, {}]),
  ...over,
});

describe("overview figures", () => {
  it("counts members, role-less members (a present roleIds list decides), shops and grants", () => {
    expect(overviewStats(reads())).toEqual({
      members: 3,
      noRoleMembers: 1,
      shops: 4,
      boundShops: 2,
      unboundShops: 2,
      bindings: 4,
      pendingRequests: 2,
      pendingRequestsAvailable: true,
    });
  });

  it.each([
    ["more grants than shops", { shops: ok({ data: [], total: 1 }) }, { unboundShops: 0 }],
    ["no total: the page's length", { shops: ok({ data: [{}, {}, {}] }) }, { shops: 3, unboundShops: 1 }],
    [
      "requests answered with an object",
      { pending: ok({ data: [] }) },
      { pendingRequests: 0, pendingRequestsAvailable: false },
    ],
    ["members failed", { members: failed }, { members: null, noRoleMembers: null }],
    ["grants failed", { grants: failed }, { bindings: null, boundShops: null, unboundShops: null }],
    ["shops failed", { shops: failed }, { shops: null, unboundShops: null }],
  ] as const)("%s", (_name, over, expected) => {
    expect(overviewStats(reads(over as Partial<OverviewReads>))).toMatchObject(expected);
  });

  it("a failed read shows a dash and a neutral card, never an all-clear", () => {
    const s = overviewStats(reads({ members: failed, grants: failed }));
    for (const card of [noRoleCard(s), unassignedCard(s), totalCard(s)]) {
      expect(card).toEqual({ value: null, tone: "neutral", hintKey: "overview.cards.unavailable" });
    }
    expect(alerts(s)).toEqual({ lines: [], complete: false, tone: "neutral" });
  });

  it.each([
    [{}, { tone: "caution", badgeKey: "overview.badge.action" }, "caution"],
    [
      { members: ok([{ id: "a", roleIds: ["r"] }]), grants: ok([{ shopId: "s1" }]), shops: ok({ data: [], total: 1 }) },
      { tone: "positive" },
      "positive",
    ],
  ] as const)("cards and alerts for %j", (over, card, alertTone) => {
    const s = overviewStats(reads(over as Partial<OverviewReads>));
    expect(noRoleCard(s)).toMatchObject(card);
    expect(alerts(s).tone).toBe(alertTone);
  });

  it("shows the pending count only when the list was read", () => {
    expect(pendingCard(overviewStats(reads()))).toMatchObject({
      value: 2,
      tone: "info",
      badgeKey: "overview.badge.pending",
    });
    expect(pendingCard(overviewStats(reads({ pending: failed })))).toEqual({
      value: null,
      tone: "neutral",
      hintKey: "overview.cards.pending.hintUnavailable",
    });
  });
});
