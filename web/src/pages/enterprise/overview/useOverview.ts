import { useQuery } from "@tanstack/react-query";
import { overviewQueries } from "../../../api/admin";
import { useEnterpriseAdminApi } from "../console/context";

export function useOverview(eid: string) {
  return useQuery(overviewQueries.stats(useEnterpriseAdminApi(), eid));
}
