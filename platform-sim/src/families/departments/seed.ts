// The demo enterprise's organisation: a head office with three centres and a
// separate regional branch. Ids 1 and 12 both exist on purpose: "12" contains
// "1" as text, so path tests that are not comma-bounded go wrong here.
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import type { Department, DepartmentMember, DepartmentsStore } from "./store.ts";

const TREE: Array<[id: string, name: string, parent: string | null, description: string]> = [
  ["1", "总部", null, "集团总部"],
  ["2", "运营中心", "1", "发码、活动与渠道运营"],
  ["3", "产品研发", "1", ""],
  ["4", "客服中心", "1", "消费者服务与售后"],
  ["12", "华东大区", null, "华东区域业务"],
  ["13", "华东仓储", "12", ""],
];

const PLACEMENT: Record<string, Array<[deptId: string, primary: boolean, manager?: boolean]>> = {
  admin: [["1", true]],
  operator: [["2", true, true]],
  noscope: [["3", true]],
  teamlead: [["4", true, true]],
  outsider: [["4", true]],
  lapsed: [["3", true]],
  member01: [["2", true]],
  member02: [
    ["2", true],
    ["12", false],
  ],
  member03: [["3", true]],
  member04: [["4", true]],
  member05: [["12", true, true]],
  member06: [["13", true]],
  member07: [["13", true]],
};

const LEADERS: Record<string, string> = { "1": "admin", "2": "operator", "12": "member05" };

export function seedDepartments(s: SeedContext): DepartmentsStore {
  const byName = new Map<string, string>();
  for (const m of s.core.memberships) {
    if (m.enterpriseId !== SEED_IDS.demoOrg) continue;
    const u = s.core.users.get(m.userId);
    if (u) byName.set(u.username, u.id);
  }
  const paths = new Map<string, string>();
  const departments: Department[] = TREE.map(([id, name, parent, description]) => {
    const treePath = parent ? `${paths.get(parent)},${id}` : id;
    paths.set(id, treePath);
    const leader = LEADERS[id];
    return {
      id,
      name,
      parentId: parent,
      treePath,
      description,
      leaderUserId: leader ? (byName.get(leader) ?? null) : null,
      createdAt: s.ago(300 * DAY),
    };
  });
  const members: DepartmentMember[] = [];
  for (const [username, rows] of Object.entries(PLACEMENT)) {
    const userId = byName.get(username);
    if (!userId) continue;
    for (const [deptId, isPrimary, isManager] of rows)
      members.push({ deptId, userId, isPrimary, isManager: !!isManager });
  }
  return { departments, members, lastId: 13 };
}
