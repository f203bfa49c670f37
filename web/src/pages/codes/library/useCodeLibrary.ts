// Queries of the code library.
import { useQuery } from "@tanstack/react-query";
import { codeQueries } from "../../../api/codes";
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
