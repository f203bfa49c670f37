// Queries of the code library.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { codeQueries } from "../../../api/codes";
import { productQueries } from "../../../api/products";
import { segmentQueries } from "../../../api/segments";
import { LIBRARY_PAGE_SIZE, libraryOffset } from "./paging";

export interface LibraryFilters {
  status: string;
  segment: string;
  batchId: string;
}

/** One page of codes; each filter and page is its own key, so the newest choice is what shows. */
export function useLibraryPage(filters: LibraryFilters, page: number) {
  return useQuery(
    codeQueries.list({
      status: filters.status,
      segment: filters.segment,
      batchId: filters.batchId.trim(),
      limit: LIBRARY_PAGE_SIZE,
      offset: libraryOffset(page),
    }),
  );
}

/** Segments for the filter; a failed load leaves only "全部号段". */
export function useSegmentFilter() {
  return useQuery(segmentQueries.list()).data ?? [];
}

/**
 * The product name of a SKU id, for codes bound to a SKU; unknown until the
 * catalogue answers, and a failed catalogue leaves the ids as they are.
 */
export function useSkuNames(): (ref: string) => string | undefined {
  const skus = useQuery(productQueries.skus()).data;
  const names = useMemo(() => new Map((skus ?? []).map((s) => [s.id, s.skuName || s.productName])), [skus]);
  return useCallback((ref: string) => names.get(ref) || undefined, [names]);
}
