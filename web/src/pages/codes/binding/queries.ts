// Queries of the batches and codes families that the binding workbench needs
// and those families do not offer yet. Their keys start with the family's
// name, so the family's own invalidations reach them.
import { queryOptions } from "@tanstack/react-query";
import { getBatchStats, listBatches } from "../../../api/batches";
import { getCode } from "../../../api/codes";

export const bindingKeys = {
  batches: () => ["batches", "list"] as const,
  batchStats: (batchId: string) => ["batches", "stats", batchId] as const,
  code: (token: string) => ["codes", "detail", token] as const,
};

export const bindingQueries = {
  batches: () => queryOptions({ queryKey: bindingKeys.batches(), queryFn: ({ signal }) => listBatches(signal) }),
  batchStats: (batchId: string) =>
    queryOptions({
      queryKey: bindingKeys.batchStats(batchId),
      queryFn: ({ signal }) => getBatchStats(batchId, signal),
    }),
  code: (token: string) =>
    queryOptions({ queryKey: bindingKeys.code(token), queryFn: ({ signal }) => getCode(token, signal) }),
};
