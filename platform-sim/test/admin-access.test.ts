// Enterprise administration writes: the department tree, sub-administrator
// grants, shop access and access requests, with the refusals the platform
// applies whatever the console checked first.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const tokens = new Map<string, string>();
  const token = async (who: string) => {
    if (!tokens.has(who)) tokens.set(who, (await sim.signIn(who)).access_token);
    return tokens.get(who)!;
  };
  const as = (who: string) => {
    const call = async (method: string, path: string, body?: unknown) =>
      sim.call(method, path, { token: await token(who), ...(body === undefined ? {} : { body }) });
    const ok = async <T = any>(method: string, path: string, body?: unknown): Promise<T> => {
      const r = await call(method, path, body);
      assert.ok(r.status < 300, `${method} ${path}: ${r.status} ${JSON.stringify(r.json)}`);
      return r.json as T;
    };
    return { call, ok, get: <T = any>(path: string) => ok<T>("GET", path) };
  };
  return { sim, as, admin: as("admin") };
}

const flatten = (nodes: any[]): any[] => nodes.flatMap((n) => [n, ...flatten(n.children)]);

describe("department tree", () => {
  it("creates, renames and moves a subtree; only the moved subtree's paths change", async () => {
    const { admin } = await setup();
    const a = await admin.ok("POST", "/departments", { name: "华南大区" });
    const b = await admin.ok("POST", "/departments", { name: "华南仓储", parentId: a.id, description: "" });
    assert.equal(b.treePath, `${a.id},${b.id}`);
    await admin.ok("PATCH", `/departments/${a.id}`, { name: "华南区", parentId: "1" });
    const byId = new Map(flatten(await admin.get("/departments")).map((d) => [d.id, d]));
    assert.equal(byId.get(a.id).name, "华南区");
    assert.equal(byId.get(a.id).treePath, `1,${a.id}`);
    assert.equal(byId.get(b.id).treePath, `1,${a.id},${b.id}`);
    assert.equal(byId.get("12").treePath, "12");
    assert.equal(byId.get("13").treePath, "12,13");
    await admin.ok("PATCH", `/departments/${a.id}`, { parentId: null });
    const after = new Map(flatten(await admin.get("/departments")).map((d) => [d.id, d]));
    assert.equal(after.get(b.id).treePath, `${a.id},${b.id}`);
  });

  it("sets a leader and refuses cycles, guarded deletes, outsiders and readers", async () => {
    const { admin, as } = await setup();
    await admin.ok("POST", "/departments/3/set-leader", { leaderUserId: SEED_IDS.noscope });
    const tree = flatten(await admin.get("/departments"));
    assert.equal(tree.find((d) => d.id === "3").leaderDisplayName, "孙悦");
    const empty = await admin.ok("POST", "/departments", { name: "临时组" });
    const cases: Array<[who: string, method: string, path: string, body: unknown, status: number]> = [
      ["admin", "PATCH", "/departments/1", { parentId: "2" }, 400], // under its own child
      ["admin", "PATCH", "/departments/12", { parentId: "12" }, 400], // under itself
      ["admin", "PATCH", "/departments/2", { parentId: "99" }, 404],
      ["admin", "DELETE", "/departments/1", undefined, 409], // has children
      ["admin", "DELETE", "/departments/3", undefined, 409], // has members
      ["admin", "POST", "/departments/3/set-leader", { leaderUserId: "usr_north_x" }, 400],
      ["admin", "POST", "/departments", { name: "  " }, 400],
      ["teamlead", "POST", "/departments", { name: "x" }, 403],
      ["teamlead", "PATCH", `/departments/${empty.id}`, { name: "y" }, 403],
      ["teamlead", "DELETE", `/departments/${empty.id}`, undefined, 403],
    ];
    for (const [who, method, path, body, status] of cases) {
      const r = await as(who).call(method, path, body);
      assert.equal(r.status, status, `${who} ${method} ${path} ${JSON.stringify(body)}: ${JSON.stringify(r.json)}`);
    }
    await admin.ok("DELETE", `/departments/${empty.id}`);
    assert.ok(!flatten(await admin.get("/departments")).some((d) => d.id === empty.id));
  });
});

describe("sub-administrator grants", () => {
  it("grants patterns with an override, updates and revokes; one active grant per member", async () => {
    const { admin } = await setup();
    const body = {
      userId: SEED_IDS.noscope,
      moduleScopes: ["quorin:code:*", "shared:team:read"],
      dataScope: 1,
      managedDeptIds: [],
      managedShopIds: [],
      moduleDataScopes: { "quorin:code:*": { dataScope: 2, managedDeptIds: ["12"], managedShopIds: ["shp_0004"] } },
      notes: "大促期间",
    };
    const g = await admin.ok("POST", "/sub-admins", body);
    const eff = await admin.get(`/enterprise-admin/effective-permissions?userId=${SEED_IDS.noscope}`);
    assert.ok(eff.scopes.includes("quorin:code:create"));
    assert.ok(eff.sources.some((s: any) => s.type === "sub-admin"));
    assert.equal((await admin.call("POST", "/sub-admins", body)).status, 409);
    await admin.ok("PATCH", `/sub-admins/${g.id}`, {
      ...body,
      userId: undefined,
      moduleScopes: ["quorin:binding:*"],
      moduleDataScopes: undefined,
    });
    const listed = (await admin.get<any[]>("/sub-admins")).find((x) => x.id === g.id);
    assert.deepEqual(listed.moduleScopes, ["quorin:binding:*"]);
    assert.equal(listed.moduleDataScopes, undefined);
    assert.equal(listed.userDisplayName, "孙悦");
    await admin.ok("DELETE", `/sub-admins/${g.id}`);
    assert.ok((await admin.get<any[]>("/sub-admins")).find((x) => x.id === g.id).revokedAt);
    const after = await admin.get(`/enterprise-admin/effective-permissions?userId=${SEED_IDS.noscope}`);
    assert.ok(!after.scopes.includes("quorin:binding:create"));
    // Revoked: the member may be granted again.
    await admin.ok("POST", "/sub-admins", body);
    assert.equal((await admin.get<any[]>("/sub-admins/templates")).length > 0, true);
  });

  it("refuses patterns matching no scope or platform scopes, foreign ids, bad tiers and readers", async () => {
    const { as } = await setup();
    const base = {
      userId: SEED_IDS.noscope,
      moduleScopes: ["quorin:*"],
      dataScope: 3,
      managedDeptIds: [],
      managedShopIds: [],
    };
    const cases: Array<[who: string, body: Record<string, unknown>]> = [
      ["admin", { ...base, moduleScopes: ["quorin:nothing:*"] }],
      ["admin", { ...base, moduleScopes: ["nosuch:scope:read"] }],
      ["admin", { ...base, moduleScopes: ["platform:*"] }],
      ["admin", { ...base, moduleScopes: [] }],
      ["admin", { ...base, dataScope: 0 }],
      ["admin", { ...base, dataScope: 2.5 }],
      ["admin", { ...base, managedDeptIds: ["999"] }],
      ["admin", { ...base, managedShopIds: ["shp_9999"] }],
      ["admin", { ...base, userId: "usr_nobody" }],
      ["admin", { ...base, moduleDataScopes: { "shared:*": { dataScope: 1 } } }],
      ["admin", { ...base, moduleDataScopes: { "quorin:*": { dataScope: 9 } } }],
      ["teamlead", base],
    ];
    for (const [who, body] of cases) {
      const r = await as(who).call("POST", "/sub-admins", body);
      assert.equal(r.status, who === "admin" ? 400 : 403, `${who} ${JSON.stringify(body)}: ${JSON.stringify(r.json)}`);
    }
  });
});

describe("shop access", () => {
  it("grants in bulk with groups and departments expanded, skips existing pairs, revokes", async () => {
    const { admin } = await setup();
    const group = await admin.ok("POST", "/enterprise-admin/shop-groups", {
      name: "亚马逊",
      shopIds: ["shp_0005", "shp_0006"],
    });
    assert.deepEqual(await admin.get(`/enterprise-admin/shop-groups/${group.id}/members`), ["shp_0005", "shp_0006"]);
    // Department 13 holds two members; member05 already has shp_0005.
    const r = await admin.ok("POST", "/enterprise-admin/shop-membership", {
      shopIds: ["shp_0005"],
      shopGroupIds: [group.id],
      userIds: [SEED_IDS.noscope],
      deptIds: ["13"],
      permission: "read",
    });
    assert.deepEqual(r, { created: 6, skipped: 0, failed: [] });
    const again = await admin.ok("POST", "/enterprise-admin/shop-membership", {
      shopIds: ["shp_0005"],
      userIds: [SEED_IDS.noscope],
      permission: "admin",
    });
    assert.deepEqual(again, { created: 0, skipped: 1, failed: [] });
    const mine = (await admin.get<any[]>("/enterprise-admin/shop-membership?limit=2000")).filter(
      (g) => g.userId === SEED_IDS.noscope,
    );
    assert.deepEqual(
      mine.map((g) => g.permission),
      ["read", "read"],
    );
    await admin.ok("POST", "/enterprise-admin/shop-membership/bulk-revoke", { shareIds: [mine[0].id] });
    await admin.ok("DELETE", `/enterprise-admin/shop-membership/${mine[1].id}`);
    const left = (await admin.get<any[]>("/enterprise-admin/shop-membership?limit=2000")).filter(
      (g) => g.userId === SEED_IDS.noscope,
    );
    assert.equal(left.length, 0);
    await admin.ok("PATCH", `/enterprise-admin/shop-groups/${group.id}`, { name: "Amazon", shopIds: ["shp_0005"] });
    assert.equal((await admin.get<any[]>("/enterprise-admin/shop-groups"))[0].shopCount, 1);
    await admin.ok("DELETE", `/enterprise-admin/shop-groups/${group.id}`);
    assert.deepEqual(await admin.get("/enterprise-admin/shop-groups"), []);
  });

  it("refuses foreign ids, nothing to grant, bad levels and callers without the scopes", async () => {
    const { as } = await setup();
    const base = { shopIds: ["shp_0001"], userIds: [SEED_IDS.noscope], permission: "write" };
    const cases: Array<[who: string, path: string, body: unknown, status: number]> = [
      ["admin", "/enterprise-admin/shop-membership", { ...base, shopIds: ["shp_9999"] }, 400],
      ["admin", "/enterprise-admin/shop-membership", { ...base, userIds: ["usr_nobody"] }, 400],
      ["admin", "/enterprise-admin/shop-membership", { ...base, deptIds: ["999"] }, 400],
      ["admin", "/enterprise-admin/shop-membership", { ...base, shopGroupIds: ["sgp_x"] }, 400],
      ["admin", "/enterprise-admin/shop-membership", { ...base, userIds: [] }, 400],
      ["admin", "/enterprise-admin/shop-membership", { ...base, permission: "owner" }, 400],
      ["admin", "/enterprise-admin/shop-membership/bulk-revoke", { shareIds: ["shr_nope"] }, 404],
      ["admin", "/enterprise-admin/shop-groups", { name: "x", shopIds: ["shp_9999"] }, 400],
      ["teamlead", "/enterprise-admin/shop-membership", base, 403],
      ["teamlead", "/enterprise-admin/shop-groups", { name: "x", shopIds: [] }, 403],
    ];
    for (const [who, path, body, status] of cases) {
      const r = await as(who).call("POST", path, body);
      assert.equal(r.status, status, `${who} ${path} ${JSON.stringify(body)}: ${JSON.stringify(r.json)}`);
    }
  });
});

describe("access requests", () => {
  it("an approved shop request shares the shop with the requester; rejected and cancelled ones grant nothing", async () => {
    const { sim, admin, as } = await setup();
    const operator = as("operator");
    const seen = async () => (await operator.get<any>("/seller/shops?limit=500")).data.map((s: any) => s.id);
    // What the operator carries at the next sign-in: a shop grant must leave it as it is.
    const carried = async () => {
      const t = (await sim.signIn("operator")).access_token;
      return JSON.parse(Buffer.from(t.split(".")[1]!, "base64url").toString()).scopes as string[];
    };
    const scopesBefore = (await carried()).sort();
    assert.ok(!(await seen()).includes("shp_0004"));
    const r = await operator.ok("POST", "/enterprise-admin/permission-requests", {
      targetType: "shop",
      targetIds: ["shp_0004"],
      requestedPermission: "write",
      reason: "接手拼多多",
    });
    const mine = await operator.get<any[]>("/enterprise-admin/permission-requests?mine=1&limit=200");
    assert.equal(mine[0].id, r.id);
    assert.equal(mine[0].state, "pending");
    assert.equal(
      (await operator.call("POST", `/enterprise-admin/permission-requests/${r.id}/approve`, {})).status,
      403,
    );
    await admin.ok("POST", `/enterprise-admin/permission-requests/${r.id}/approve`, { note: "同意" });
    assert.ok((await seen()).includes("shp_0004"));
    assert.deepEqual((await carried()).sort(), scopesBefore);
    const eff = await admin.get(`/enterprise-admin/effective-permissions?userId=${SEED_IDS.operator}`);
    assert.ok(eff.shops.some((s: any) => s.shopId === "shp_0004" && s.permission === "write"));
    assert.equal((await admin.call("POST", `/enterprise-admin/permission-requests/${r.id}/reject`, {})).status, 409);

    const role = await operator.ok("POST", "/enterprise-admin/permission-requests", {
      targetType: "module",
      targetIds: ["quorin"],
    });
    assert.equal(role.requestedPermission, "read");
    assert.equal((await admin.call("POST", `/enterprise-admin/permission-requests/${role.id}/cancel`)).status, 403);
    await admin.ok("POST", `/enterprise-admin/permission-requests/${role.id}/reject`, {});
    const before = await admin.get(`/enterprise-admin/effective-permissions?userId=${SEED_IDS.operator}`);
    assert.ok(!before.scopes.includes("quorin:profile:read"));
    const again = await operator.ok("POST", "/enterprise-admin/permission-requests", {
      targetType: "module",
      targetIds: ["quorin"],
    });
    await operator.ok("POST", `/enterprise-admin/permission-requests/${again.id}/cancel`);
    assert.equal(
      (await admin.call("POST", `/enterprise-admin/permission-requests/${again.id}/approve`, {})).status,
      409,
    );
  });

  it("an approved module request adds the module's read scopes; targets are checked", async () => {
    const { admin, as } = await setup();
    const operator = as("operator");
    const r = await operator.ok("POST", "/enterprise-admin/permission-requests", {
      targetType: "module",
      targetIds: ["quorin"],
    });
    await admin.ok("POST", `/enterprise-admin/permission-requests/${r.id}/approve`, {});
    const eff = await admin.get(`/enterprise-admin/effective-permissions?userId=${SEED_IDS.operator}`);
    assert.ok(eff.scopes.includes("quorin:profile:read"));
    assert.ok(!eff.scopes.includes("quorin:profile:manage"));
    const cases: Array<Record<string, unknown>> = [
      { targetType: "module", targetIds: ["platform"] },
      { targetType: "module", targetIds: ["nosuch"] },
      { targetType: "shop", targetIds: ["shp_9999"] },
      { targetType: "role", targetIds: ["rol_nope"] },
      { targetType: "team", targetIds: ["x"] },
      { targetType: "shop", targetIds: [] },
      { targetType: "shop", targetIds: ["shp_0001"], requestedPermission: "owner" },
    ];
    for (const body of cases) {
      const res = await operator.call("POST", "/enterprise-admin/permission-requests", body);
      assert.equal(res.status, 400, `${JSON.stringify(body)}: ${JSON.stringify(res.json)}`);
    }
  });
});
