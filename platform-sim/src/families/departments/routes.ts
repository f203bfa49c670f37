// The department tree and department members.
//
//   GET    /departments                          the tree (roots, children nested)
//   GET    /departments/{deptId}/members         [{ userId, displayName, email, isManager, isPrimary }]
//   POST   /departments/{deptId}/members         { userId }: a member of the enterprise
//   DELETE /departments/{deptId}/members/{userId}
//   POST   /departments                          { name, parentId?, description? }: the new department
//   PATCH  /departments/{deptId}                 { name?, description?, parentId? (null: top level) }
//   DELETE /departments/{deptId}                 only without sub-departments and members (soft delete)
//   POST   /departments/{deptId}/set-leader      { leaderUserId }: a member of the enterprise
//
// Every change needs shared:team:manage; a move under the department itself or
// its subtree is refused, whatever the console offered.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import { memberOf } from "../members/store.ts";
import {
  createDepartment,
  deleteDepartment,
  departments,
  departmentsOf,
  departmentTree,
  moveDepartment,
  requireDepartment,
} from "./store.ts";
import { auditWrites } from "../admin-audit/store.ts";

const TEAM_MANAGE = "shared:team:manage";

export function register(api: SimApp, ctx: SimContext): void {
  auditWrites(api, ctx, "department", "/departments");
  departments.register(ctx);
  const displayName = (orgId: string) => (userId: string) => memberOf(ctx, orgId, userId)?.user.displayName;

  api.get("/departments", (c) => {
    const { orgId } = authOf(c);
    return c.json(departmentTree(departmentsOf(ctx, orgId), displayName(orgId)));
  });

  /** `parentId` of a body: absent → undefined, null or "" → top level, else a department of this enterprise. */
  const parentOf = (body: JsonObject): string | null | undefined => {
    if (!("parentId" in body)) return undefined;
    const raw = body.parentId;
    if (raw === null || raw === "") return null;
    if (typeof raw !== "string") fail(400, "字段 parentId 必须是部门 id");
    return raw;
  };

  api.post("/departments", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 64 });
    const parentId = parentOf(body);
    const description = str(body, "description", { max: 500 });
    const store = departmentsOf(ctx, orgId);
    const d = createDepartment(
      store,
      { name, ...(parentId ? { parentId } : {}), ...(description ? { description } : {}) },
      ctx.nowIso(),
    );
    return c.json({ ...d, leaderDisplayName: null, memberCount: 0, children: [] }, 201);
  });

  api.patch("/departments/:deptId", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const store = departmentsOf(ctx, orgId);
    const dept = requireDepartment(store, c.req.param("deptId"));
    const body = await readJsonObject(c);
    const name = str(body, "name", { max: 64 });
    if ("name" in body && !name) fail(400, "部门名称不能为空");
    const description = str(body, "description", { max: 500 });
    const parentId = parentOf(body);
    if (parentId !== undefined && parentId !== dept.parentId) moveDepartment(store, dept.id, parentId);
    if (name) dept.name = name;
    if ("description" in body) dept.description = description ?? "";
    return c.body(null, 204);
  });

  api.delete("/departments/:deptId", requireScope(TEAM_MANAGE), (c) => {
    const { orgId } = authOf(c);
    deleteDepartment(departmentsOf(ctx, orgId), c.req.param("deptId"), ctx.nowIso());
    return c.body(null, 204);
  });

  api.post("/departments/:deptId/set-leader", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const store = departmentsOf(ctx, orgId);
    const dept = requireDepartment(store, c.req.param("deptId"));
    const userId = str(await readJsonObject(c), "leaderUserId", { required: true });
    if (!memberOf(ctx, orgId, userId)) fail(400, "该用户不是本企业成员");
    dept.leaderUserId = userId;
    return c.body(null, 204);
  });

  api.get("/departments/:deptId/members", (c) => {
    const { orgId } = authOf(c);
    const store = departmentsOf(ctx, orgId);
    const dept = requireDepartment(store, c.req.param("deptId"));
    return c.json(
      store.members
        .filter((m) => m.deptId === dept.id)
        .flatMap((m) => {
          const member = memberOf(ctx, orgId, m.userId);
          if (!member) return [];
          return [
            {
              userId: m.userId,
              displayName: member.user.displayName,
              email: member.user.email,
              isManager: m.isManager,
              isPrimary: m.isPrimary,
            },
          ];
        }),
    );
  });

  api.post("/departments/:deptId/members", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const store = departmentsOf(ctx, orgId);
    const dept = requireDepartment(store, c.req.param("deptId"));
    const userId = str(await readJsonObject(c), "userId", { required: true });
    if (!memberOf(ctx, orgId, userId)) fail(400, "该用户不是本企业成员");
    if (store.members.some((m) => m.deptId === dept.id && m.userId === userId)) return c.body(null, 204);
    // A member's first department is their primary one.
    const isPrimary = !store.members.some((m) => m.userId === userId);
    store.members.push({ deptId: dept.id, userId, isPrimary, isManager: false });
    return c.body(null, 204);
  });

  api.delete("/departments/:deptId/members/:userId", requireScope(TEAM_MANAGE), (c) => {
    const { orgId } = authOf(c);
    const store = departmentsOf(ctx, orgId);
    const dept = requireDepartment(store, c.req.param("deptId"));
    const userId = c.req.param("userId");
    const row = store.members.find((m) => m.deptId === dept.id && m.userId === userId);
    if (!row) fail(404, "该成员不在此部门");
    store.members.splice(store.members.indexOf(row), 1);
    if (row.isPrimary) {
      const next = store.members.find((m) => m.userId === userId);
      if (next) next.isPrimary = true;
    }
    return c.body(null, 204);
  });
}
