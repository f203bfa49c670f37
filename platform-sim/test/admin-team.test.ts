// Enterprise administration families: members, roles, departments, shops,
// requests and effective permissions, with the tiers, masking and refusals
// the platform applies whatever the console checked first.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { sortNamespaces } from "../../contract/admin/permissions/index.ts";
import { departmentsOf, moveDepartment } from "../src/families/departments/store.ts";
import { SEED_IDS } from "../src/state.ts";
import { jwtPayload, testSim } from "../src/testing.ts";

const ORG = SEED_IDS.demoOrg;
const E = `/enterprises/${ORG}`;

async function setup() {
  const sim = testSim();
  const tokens = new Map<string, string>();
  const token = async (who: string) => {
    if (!tokens.has(who)) tokens.set(who, (await sim.signIn(who)).access_token);
    return tokens.get(who)!;
  };
  const as = (who: string) => ({
    call: async (method: string, path: string, body?: unknown) =>
      sim.call(method, path, { token: await token(who), ...(body === undefined ? {} : { body }) }),
    get: async <T = any>(path: string): Promise<T> => {
      const r = await sim.call("GET", path, { token: await token(who) });
      assert.equal(r.status, 200, `${path}: ${JSON.stringify(r.json)}`);
      return r.json as T;
    },
  });
  const admin = as("admin");
  const members = () => admin.get<any[]>(`${E}/users?includePending=true`);
  const byUsername = async (username: string) => (await members()).find((m) => m.username === username);
  const roles = () => admin.get<any[]>(`${E}/roles`);
  const roleId = async (key: string) => (await roles()).find((r) => r.name === key)?.id as string;
  return { sim, as, admin, members, byUsername, roles, roleId };
}

describe("member directory", () => {
  it("lists members with roles by id and key; pending ones only when asked", async () => {
    const { admin, members, roles } = await setup();
    const all = await members();
    const active = await admin.get<any[]>(`${E}/users`);
    const pending = all.filter((m) => !m.logtoUserId);
    assert.equal(pending.length, 2);
    assert.equal(active.length, all.length - 2);
    const lin = all.find((m) => m.username === "admin");
    const ids = new Map((await roles()).map((r) => [r.name, r.id]));
    assert.deepEqual(
      lin.roles.map((r: any) => r.name),
      ["owner", "enterprise_admin"],
    );
    assert.deepEqual(lin.roleIds, [ids.get("owner"), ids.get("enterprise_admin")]);
    assert.ok(all.some((m) => m.source === "im" && m.imPlatform === "feishu"));
    assert.ok(all.some((m) => m.disabled === true));
  });

  it("shows a member under a narrow tier only what the tier covers, with masked fields removed", async () => {
    const { as } = await setup();
    // teamlead: viewer (tier 5, masks users.last_active_at), primary department 4.
    const seen = await as("teamlead").get<any[]>(`${E}/users?includePending=true`);
    assert.deepEqual(
      seen.map((m) => m.username),
      ["teamlead"],
    );
    assert.equal("lastActiveAt" in seen[0], false);
    assert.equal(typeof seen[0].primaryEmail, "string");
  });

  it("invites a new address as a pending member with its roles, renews a pending one, refuses members and bad input", async () => {
    const { admin, byUsername, roleId } = await setup();
    const viewer = await roleId("viewer");
    const r = await admin.call("POST", `${E}/invitations`, { email: "New.Hire@Example.com", roleIds: [viewer] });
    assert.equal(r.status, 201);
    const invited = await byUsername("new.hire");
    assert.equal(invited.primaryEmail, "new.hire@example.com");
    assert.equal(invited.logtoUserId, undefined);
    assert.deepEqual(invited.roleIds, [viewer]);

    const again = await admin.call("POST", `${E}/invitations`, { email: "new.hire@example.com", roleIds: [] });
    assert.equal(again.status, 200);
    assert.deepEqual((await byUsername("new.hire")).roleIds, []);

    const cases: Array<[unknown, number]> = [
      [{ email: "lin.xiao@demo.example", roleIds: [] }, 409],
      [{ email: "no-at-sign", roleIds: [] }, 400],
      [{ email: "a@b.example", roleIds: ["rol_missing"] }, 400],
      [{ roleIds: [] }, 400],
    ];
    for (const [body, status] of cases) {
      assert.equal((await admin.call("POST", `${E}/invitations`, body)).status, status, JSON.stringify(body));
    }
  });

  it("role and direct-scope changes reach the member's next sign-in", async () => {
    const { sim, admin, byUsername, roleId } = await setup();
    const noscope = await byUsername("noscope");
    const patch = await admin.call("PATCH", `${E}/members/${noscope.id}/roles`, {
      roleIds: [await roleId("promo_temp")],
    });
    assert.equal(patch.status, 204);
    const put = await admin.call("PUT", `${E}/members/${noscope.id}/direct-scopes`, {
      scopes: ["shared:team:read"],
    });
    assert.equal(put.status, 204);
    assert.deepEqual((await admin.get(`${E}/members/${noscope.id}/direct-scopes`)).scopes, ["shared:team:read"]);
    const claims = jwtPayload((await sim.signIn("noscope")).access_token);
    assert.deepEqual(claims.roles, ["promo_temp"]);
    for (const s of ["launcher:quorin:read", "quorin:campaign:read", "shared:team:read"]) {
      assert.ok(claims.scopes.includes(s), s);
    }
  });

  it("removes a member with their department places and shop shares", async () => {
    const { sim, admin, byUsername } = await setup();
    const m = await byUsername("member01");
    assert.equal((await admin.call("DELETE", `${E}/users/${m.id}`)).status, 204);
    assert.equal(await byUsername("member01"), undefined);
    assert.equal(
      departmentsOf(sim.ctx, ORG).members.some((row) => row.userId === m.id),
      false,
    );
    const grants = await admin.get<any[]>("/enterprise-admin/shop-membership?limit=2000");
    assert.equal(
      grants.some((g) => g.userId === m.id),
      false,
    );
  });

  it("imports a directory once and counts the colleagues it updates", async () => {
    const { admin, members } = await setup();
    const before = (await members()).length;
    const first = await admin.call("POST", "/hris/sync/feishu/contacts");
    assert.deepEqual(first.json, { empCreated: 2, empUpdated: 2, empResigned: 0 });
    assert.equal((await members()).length, before + 2);
    const second = await admin.call("POST", "/hris/sync/feishu/contacts");
    assert.deepEqual(second.json, { empCreated: 0, empUpdated: 4, empResigned: 0 });
    assert.equal((await admin.call("POST", "/hris/sync/slack/contacts")).status, 400);
  });
});

describe("roles", () => {
  it("creates, lists with settings, and deletes a custom role; its holders lose it", async () => {
    const { admin, byUsername } = await setup();
    const created = await admin.call("POST", `${E}/roles`, {
      name: "night_shift",
      description: "夜班",
      scopeNames: ["quorin:code:read"],
    });
    assert.equal(created.status, 201);
    const role = created.json;
    const listed = (await admin.get<any[]>("/enterprise-admin/roles")).find((r) => r.name === "night_shift");
    assert.deepEqual(
      [listed.isSystem, listed.dataScope, listed.scopes, listed.resourceGrantCount],
      [false, 5, ["quorin:code:read"], 0],
    );
    const m = await byUsername("member02");
    await admin.call("PATCH", `${E}/members/${m.id}/roles`, { roleIds: [role.id] });
    assert.equal((await admin.call("DELETE", `${E}/roles/${role.id}`)).status, 204);
    assert.deepEqual((await byUsername("member02")).roles, []);
  });

  it("resets a changed system role to its template, alone or all together", async () => {
    const { admin } = await setup();
    const designer = () =>
      admin.get<any[]>("/enterprise-admin/roles").then((l) => l.find((r) => r.name === "designer"));
    const original = await designer();
    await admin.call("PUT", `/enterprise-admin/roles/${original.id}/scopes`, { scopes: ["quorin:code:read"] });
    await admin.call("PATCH", `/enterprise-admin/roles/${original.id}`, {
      dataScope: 1,
      sensitiveFieldsExcluded: ["users.phone"],
    });
    assert.deepEqual((await designer()).scopes, ["quorin:code:read"]);
    assert.equal((await admin.call("POST", `${E}/roles/${original.id}/reset`, {})).status, 200);
    assert.deepEqual(await designer(), original);

    await admin.call("PATCH", `/enterprise-admin/roles/${original.id}`, { dataScope: 2, sensitiveFieldsExcluded: [] });
    assert.equal((await admin.call("POST", `${E}/reset-system-roles`, {})).status, 200);
    assert.deepEqual(await designer(), original);
  });

  it("binds shops to a role by its key and counts them", async () => {
    const { admin } = await setup();
    const bound = await admin.call("POST", "/role-resource-grants", {
      roleId: "designer",
      resourceType: "shop",
      resourceId: "shp_0008",
    });
    assert.equal(bound.status, 201);
    assert.equal(bound.json.resourceName, "启衡微信小店");
    const list = await admin.get<any[]>("/role-resource-grants?roleId=designer");
    assert.deepEqual(
      list.map((g) => g.resourceId),
      ["shp_0008"],
    );
    const role = (await admin.get<any[]>("/enterprise-admin/roles")).find((r) => r.name === "designer");
    assert.equal(role.resourceGrantCount, 1);
    assert.equal((await admin.call("DELETE", `/role-resource-grants/${bound.json.id}`)).status, 204);
    assert.deepEqual(await admin.get("/role-resource-grants?roleId=designer"), []);
  });

  it("refuses keys, scopes and masked fields the console should never have sent", async () => {
    const { admin, roleId, byUsername } = await setup();
    const create = (body: unknown) => admin.call("POST", `${E}/roles`, body);
    for (const name of ["a__b", "1abc", "Promo", "", "has-dash", "promo_temp"]) {
      const r = await create({ name, scopeNames: [] });
      assert.equal(r.status, name === "promo_temp" ? 409 : 400, name);
    }
    const designer = await roleId("designer");
    const member = await byUsername("member02");
    const scopeWrites: Array<[string, string, (s: string) => unknown]> = [
      ["POST", `${E}/roles`, (s) => ({ name: "fresh_role", scopeNames: [s] })],
      ["PUT", `/enterprise-admin/roles/${designer}/scopes`, (s) => ({ scopes: [s] })],
      ["PUT", `${E}/members/${member.id}/direct-scopes`, (s) => ({ scopes: [s] })],
    ];
    for (const [method, path, body] of scopeWrites) {
      for (const scope of ["platform:tenant:manage", "quorin:code:fly"]) {
        const r = await admin.call(method, path, body(scope));
        assert.equal(r.status, 400, `${method} ${path} ${scope}`);
      }
    }
    // The agent runtime's scopes are the platform namespace's grantable ones.
    const ok = await admin.call("PUT", `${E}/members/${member.id}/direct-scopes`, {
      scopes: ["platform:openclaw:read"],
    });
    assert.equal(ok.status, 204);

    for (const [field, status] of [
      ["suppliers.contract_price", 200],
      ["suppliers", 400],
      ["a.b.c", 400],
      ["supp liers.price", 400],
      [".price", 400],
    ] as const) {
      const r = await admin.call("PATCH", `/enterprise-admin/roles/${designer}`, {
        dataScope: 3,
        sensitiveFieldsExcluded: [field],
      });
      assert.equal(r.status, status, field);
    }
    for (const dataScope of [0, 6, 2.5]) {
      const r = await admin.call("PATCH", `/enterprise-admin/roles/${designer}`, {
        dataScope,
        sensitiveFieldsExcluded: [],
      });
      assert.equal(r.status, 400, String(dataScope));
    }
    const owner = await roleId("owner");
    assert.equal((await admin.call("PUT", `/enterprise-admin/roles/${owner}/scopes`, { scopes: [] })).status, 403);
    assert.equal((await admin.call("DELETE", `${E}/roles/${owner}`)).status, 400);
    assert.equal((await admin.call("POST", `${E}/roles/${await roleId("promo_temp")}/reset`, {})).status, 400);
  });
});

describe("administration writes", () => {
  it("need shared:team:manage, and stay inside the caller's own enterprise", async () => {
    const { as, byUsername, roleId } = await setup();
    const m = await byUsername("member02");
    const designer = await roleId("designer");
    const writes: Array<[string, string, unknown]> = [
      ["PATCH", `${E}/members/${m.id}/roles`, { roleIds: [] }],
      ["PUT", `${E}/members/${m.id}/direct-scopes`, { scopes: [] }],
      ["DELETE", `${E}/users/${m.id}`, undefined],
      ["POST", "/hris/sync/feishu/contacts", undefined],
      ["POST", `${E}/roles`, { name: "x_role", scopeNames: [] }],
      ["DELETE", `${E}/roles/${await roleId("promo_temp")}`, undefined],
      ["POST", `${E}/roles/${designer}/reset`, {}],
      ["POST", `${E}/reset-system-roles`, {}],
      ["PATCH", `/enterprise-admin/roles/${designer}`, { dataScope: 1, sensitiveFieldsExcluded: [] }],
      ["PUT", `/enterprise-admin/roles/${designer}/scopes`, { scopes: [] }],
      ["POST", "/role-resource-grants", { roleId: "designer", resourceType: "shop", resourceId: "shp_0001" }],
      ["POST", "/departments/2/members", { userId: m.id }],
      ["DELETE", `/departments/2/members/${m.id}`, undefined],
      ["POST", `${E}/invitations`, { email: "x@example.com", roleIds: [] }],
    ];
    const teamlead = as("teamlead");
    for (const [method, path, body] of writes) {
      const r = await teamlead.call(method, path, body);
      assert.equal(r.status, 403, `${method} ${path}`);
      assert.ok(r.json.requiredScopes.includes("shared:team:manage"));
    }
    const other = await as("admin").call("GET", `/enterprises/${SEED_IDS.ssoOrg}/users`);
    assert.equal(other.status, 403);
  });
});

describe("effective permissions", () => {
  it("come from the simulator's own records, whatever roles the asker names", async () => {
    const { admin, byUsername } = await setup();
    const m = await byUsername("member03");
    const url = `/enterprise-admin/effective-permissions?userId=${m.id}`;
    const plain = await admin.get<any>(url);
    assert.deepEqual(await admin.get(`${url}&roles=owner,enterprise_admin`), plain);
    // member03's sub-admin grant: wms:* at tier 2 (override), quorin:code:read at the grant's tier 3.
    assert.equal(plain.dataScopePerModule.wms, 2);
    assert.ok(plain.modules.some((mod: any) => mod.app === "wms" && mod.scopes.includes("wms:inventory:read")));
    assert.ok(plain.sources.some((s: any) => s.type === "sub-admin" && s.detail.includes("wms:*")));
    const apps = plain.modules.map((mod: any) => mod.app as string);
    assert.deepEqual(apps, sortNamespaces(apps));

    const operator = await byUsername("operator");
    const op = await admin.get<any>(`/enterprise-admin/effective-permissions?userId=${operator.id}`);
    assert.deepEqual(
      op.shops.map((s: any) => [s.shopId, s.via]),
      [["shp_0001", "share"]],
    );
    assert.ok(op.sources.some((s: any) => s.type === "role-resource"));
    assert.equal(op.dataScopePerModule.quorin, 3);
  });

  it("need a shared:team:* scope and a member of the enterprise", async () => {
    const { as, byUsername } = await setup();
    const m = await byUsername("member03");
    assert.equal(
      (await as("operator").call("GET", `/enterprise-admin/effective-permissions?userId=${m.id}`)).status,
      403,
    );
    assert.equal(
      (await as("teamlead").call("GET", `/enterprise-admin/effective-permissions?userId=${m.id}`)).status,
      200,
    );
    assert.equal(
      (await as("admin").call("GET", "/enterprise-admin/effective-permissions?userId=usr_sso01")).status,
      404,
    );
    assert.equal((await as("admin").call("GET", "/enterprise-admin/effective-permissions")).status, 400);
  });
});

describe("departments", () => {
  it("answers the tree with comma-joined paths and member counts", async () => {
    const { admin } = await setup();
    const tree = await admin.get<any[]>("/departments");
    assert.deepEqual(
      tree.map((d) => [d.id, d.treePath, d.children.length]),
      [
        ["1", "1", 3],
        ["12", "12", 1],
      ],
    );
    assert.equal(tree[1].children[0].treePath, "12,13");
    assert.equal(tree[0].leaderDisplayName, "林晓");
  });

  it("moves only the moved subtree (1 moving never touches 12) and refuses a move under itself", async () => {
    const { sim } = await setup();
    const store = departmentsOf(sim.ctx, ORG);
    const paths = () => Object.fromEntries(store.departments.map((d) => [d.id, d.treePath]));
    moveDepartment(store, "1", "13");
    assert.deepEqual(paths(), {
      "1": "12,13,1",
      "2": "12,13,1,2",
      "3": "12,13,1,3",
      "4": "12,13,1,4",
      "12": "12",
      "13": "12,13",
    });
    assert.throws(() => moveDepartment(store, "12", "2"), /下级/);
    moveDepartment(store, "1", null);
    assert.equal(paths()["4"], "1,4");
  });

  it("adds members of the enterprise only, and promotes another place when the primary one goes", async () => {
    const { admin, byUsername } = await setup();
    const m = await byUsername("member02");
    const rows = async (dept: string) => admin.get<any[]>(`/departments/${dept}/members`);
    assert.equal((await admin.call("POST", "/departments/3/members", { userId: m.id })).status, 204);
    assert.ok((await rows("3")).some((r) => r.userId === m.id && r.isPrimary === false));
    assert.equal((await admin.call("DELETE", `/departments/2/members/${m.id}`)).status, 204);
    const places = [...(await rows("12")), ...(await rows("3"))].filter((r) => r.userId === m.id);
    assert.equal(places.filter((r) => r.isPrimary).length, 1);
    assert.equal((await admin.call("POST", "/departments/3/members", { userId: "usr_sso01" })).status, 400);
    assert.equal((await admin.call("DELETE", `/departments/4/members/${m.id}`)).status, 404);
  });
});

describe("shops and requests", () => {
  it("answer what the overview counts, under the caller's tier", async () => {
    const { admin, as } = await setup();
    const page = await admin.get<any>("/seller/shops?limit=1");
    assert.deepEqual([page.data.length, page.total], [1, 8]);
    const grants = await admin.get<any[]>("/enterprise-admin/shop-membership?limit=2000");
    assert.equal(grants.length, 6);
    assert.equal(new Set(grants.map((g) => g.shopId)).size, 5);
    const pending = await admin.get<any[]>("/enterprise-admin/permission-requests?state=pending");
    assert.equal(pending.length, 2);
    // operator: tier 3 in department 2 (four shops), plus nothing shared outside it.
    assert.equal((await as("operator").get<any>("/seller/shops?limit=500")).total, 4);
    // noscope holds no role: tier 5, owns no shop, none shared.
    assert.equal((await as("noscope").get<any>("/seller/shops?limit=500")).total, 0);
  });
});
