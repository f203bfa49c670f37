// Two requests wait for an administrator; one was approved last week.
import type { AccessRequest } from "../../../../contract/admin/permission-requests.ts";
import { DAY, HOUR, type SeedContext } from "../../state.ts";
import type { RequestsStore } from "./store.ts";

export function seedRequests(s: SeedContext): RequestsStore {
  const id = (username: string) => [...s.core.users.values()].find((u) => u.username === username)?.id ?? username;
  const requests: AccessRequest[] = [
    {
      id: s.prng.id("prq"),
      requesterUserId: id("member01"),
      targetType: "shop",
      targetIds: ["shp_0003"],
      requestedPermission: "write",
      reason: "负责抖音小店的大促上新",
      state: "pending",
      createdAt: s.ago(5 * HOUR),
    },
    {
      id: s.prng.id("prq"),
      requesterUserId: id("member02"),
      targetType: "module",
      targetIds: ["bi"],
      requestedPermission: "read",
      state: "pending",
      createdAt: s.ago(1 * DAY),
    },
    {
      id: s.prng.id("prq"),
      requesterUserId: id("member05"),
      targetType: "shop",
      targetIds: ["shp_0005"],
      requestedPermission: "write",
      reason: "接手美国站",
      state: "approved",
      createdAt: s.ago(8 * DAY),
    },
  ];
  return { requests };
}
