import { describe, expect, it } from "vitest";
import { filterNavGroups, opensMenu } from "./filter";
import { activeGroupId, breadcrumbs, matchesLocation } from "./match";
import { NAV_GROUPS } from "./navTree";
import { menuAnchor } from "../layout/menuAnchor";
import { navItems, type NavGroup } from "./types";

const scopesOf =
  (scopes: string[]) =>
  (...required: string[]) =>
    scopes.length > 0 && required.some((s) => scopes.includes(s));

function summary(groups: NavGroup[]) {
  return groups.map((g) => [g.id, g.children.map((e) => ("path" in e ? e.path : `--${e.labelKey}`))]);
}

describe("navigation filtering by scope", () => {
  it("a codes-only creator sees the Codes group without library and inspection", () => {
    const groups = filterNavGroups(NAV_GROUPS, scopesOf(["quorin:code:create"]));
    expect(summary(groups)).toEqual([
      ["code", ["/issue", "/binding", "/serialization", "/trace"]],
      ["settings", ["--sections.domainsEnterprise", "/members"]],
    ]);
  });

  it("a user without scopes keeps only Settings, whose single item opens no menu", () => {
    const groups = filterNavGroups(NAV_GROUPS, scopesOf([]));
    expect(summary(groups)).toEqual([["settings", ["--sections.domainsEnterprise", "/members"]]]);
    expect(opensMenu(groups[0]!)).toBe(false);
    expect(navItems(groups[0]!)[0]?.path).toBe("/members");
  });

  it("a fully scoped operator sees every group and entry", () => {
    const all = new Set<string>();
    for (const g of NAV_GROUPS) {
      g.requiredScopes?.forEach((s) => all.add(s));
      g.children.forEach((e) => e.requiredScopes?.forEach((s) => all.add(s)));
    }
    const groups = filterNavGroups(NAV_GROUPS, scopesOf([...all]));
    expect(groups.map((g) => g.id)).toEqual([
      "dashboard",
      "code",
      "cdp",
      "campaign",
      "experience",
      "agent",
      "settings",
    ]);
    expect(groups.map((g) => g.children.length)).toEqual(NAV_GROUPS.map((g) => g.children.length));
    expect(groups.map(opensMenu)).toEqual([false, true, true, true, true, false, true]);
  });

  it("keeps a group made only of dividers but drops an empty one", () => {
    const icon = () => null;
    const groups: NavGroup[] = [
      { id: "a", labelKey: "a", icon, children: [{ kind: "divider", labelKey: "x" }] },
      { id: "b", labelKey: "b", icon, children: [{ path: "/b", labelKey: "b", requiredScopes: ["s"] }] },
      {
        id: "c",
        labelKey: "c",
        icon,
        hidePanel: true,
        children: [
          { path: "/c1", labelKey: "c" },
          { path: "/c2", labelKey: "c" },
        ],
      },
    ];
    const kept = filterNavGroups(groups, () => false);
    expect(kept.map((g) => g.id)).toEqual(["a", "c"]);
    expect(opensMenu(kept[1]!)).toBe(false);
  });
});

describe("path matching", () => {
  it.each([
    ["/issue", "/issue", "", true],
    ["/issue", "/issue/", "", false],
    ["/issue", "/issue", "?tab=all", true],
    ["/issue", "/issue", "?tab=batches", false],
    ["/issue", "/issue", "?page=2", true],
    ["/issue?tab=batches", "/issue", "?tab=batches", true],
    ["/issue?tab=batches", "/issue", "?tab=all", false],
    ["/issue?tab=batches", "/issue", "", false],
    ["/issue?tab=batches", "/binding", "?tab=batches", false],
  ])("entry %s at %s%s → %s", (entry, pathname, search, expected) => {
    expect(matchesLocation(entry, { pathname, search })).toBe(expected);
  });
});

describe("active group and breadcrumbs", () => {
  const t = (k: string) => `<${k}>`;
  const groups = NAV_GROUPS;

  it.each([
    ["/issue", "", "code"],
    ["/members", "", "settings"],
    ["/codes/QR123", "", undefined],
    ["/dashboard", "", "dashboard"],
    ["/trace/abc", "", "code"],
    ["/", "", undefined],
  ])("%s highlights %s", (pathname, search, expected) => {
    expect(activeGroupId(groups, { pathname, search })).toBe(expected);
  });

  it("an exact match gives group and item, the group linking to its first entry", () => {
    expect(breadcrumbs(groups, { pathname: "/trace", search: "" }, t)).toEqual([
      { label: "<groups.code>", to: "/issue", current: false },
      { label: "<items.trace>", current: true },
    ]);
  });

  it("a deeper path under an item names the next segment", () => {
    expect(breadcrumbs(groups, { pathname: "/members/roles/42", search: "" }, t)).toEqual([
      { label: "<groups.settings>", to: "/devportal", current: false },
      { label: "<items.members> · roles", current: true },
    ]);
  });

  it("a code detail path falls back to the first group's label alone", () => {
    expect(breadcrumbs(groups, { pathname: "/codes/QR123", search: "" }, t)).toEqual([
      { label: "<groups.dashboard>", current: true },
    ]);
  });

  it("a group whose only item is the root gives one crumb; no groups give 首页", () => {
    const icon = () => null;
    const home: NavGroup[] = [{ id: "h", labelKey: "home", icon, children: [{ path: "/", labelKey: "root" }] }];
    expect(breadcrumbs(home, { pathname: "/", search: "" }, t)).toEqual([{ label: "<home>", current: true }]);
    expect(breadcrumbs([], { pathname: "/x", search: "" }, t)).toEqual([{ label: "首页", current: true }]);
  });
});

describe("menu anchoring", () => {
  it.each([
    [{ top: 100, bottom: 156 }, 800, { left: 78, top: 100, maxHeight: 560, origin: "top left" }],
    [{ top: 2, bottom: 58 }, 800, { left: 78, top: 8, maxHeight: 560, origin: "top left" }],
    [{ top: 600, bottom: 656 }, 800, { left: 78, bottom: 144, maxHeight: 560, origin: "bottom left" }],
    [{ top: 760, bottom: 798 }, 800, { left: 78, bottom: 8, maxHeight: 560, origin: "bottom left" }],
  ])("button %j in a %d px window", (button, h, expected) => {
    expect(menuAnchor(button, h)).toEqual(expected);
  });
});
