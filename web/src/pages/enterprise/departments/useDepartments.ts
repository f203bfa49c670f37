// Queries and actions of the departments page.
import { useQuery } from "@tanstack/react-query";
import {
  addToDepartment,
  createDepartment,
  deleteDepartment,
  departmentKeys,
  departmentQueries,
  memberKeys,
  removeFromDepartment,
  setDepartmentLeader,
  updateDepartment,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useDepartmentsData(eid: string) {
  const { api } = useAdminPage();
  return useQuery(departmentQueries.data(api, eid));
}

export function useDepartmentMembers(eid: string, deptId: string | undefined) {
  const { api } = useAdminPage();
  return useQuery({ ...departmentQueries.members(api, eid, deptId ?? ""), enabled: !!deptId });
}

export function useDepartmentActions(eid: string) {
  const { api } = useAdminPage();
  // Any department change refreshes the tree, every member list and the members page's placements.
  const invalidates = [departmentKeys.data(eid), departmentKeys.allMembers, memberKeys.data(eid)];
  const create = useAction({
    run: (d: { name: string; parentId?: string; description: string }) => createDepartment(api, d),
    invalidates,
  });
  const update = useAction({
    run: ({ id, ...d }: { id: string; name: string; description: string; parentId: string | null }) =>
      updateDepartment(api, id, d).then(done),
    invalidates,
  });
  const remove = useAction({ run: (id: string) => deleteDepartment(api, id).then(done), invalidates });
  const setLeader = useAction({
    run: ({ deptId, userId }: { deptId: string; userId: string }) =>
      setDepartmentLeader(api, deptId, userId).then(done),
    invalidates,
  });
  const addMembers = useAction({
    run: ({ deptId, userIds }: { deptId: string; userIds: string[] }) =>
      Promise.all(userIds.map((u) => addToDepartment(api, deptId, u))).then(done),
    invalidates,
  });
  const removeMember = useAction({
    run: ({ deptId, userId }: { deptId: string; userId: string }) =>
      removeFromDepartment(api, deptId, userId).then(done),
    invalidates,
  });
  return { create, update, remove, setLeader, addMembers, removeMember };
}
