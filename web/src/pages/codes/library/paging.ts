// The library's open-ended paging: the platform gives no total, so a full page
// offers one more.
export const LIBRARY_PAGE_SIZE = 20;

export function libraryTotalPages(page: number, rowsOnPage: number, size = LIBRARY_PAGE_SIZE): number {
  return rowsOnPage === size ? page + 1 : page;
}

export function libraryOffset(page: number, size = LIBRARY_PAGE_SIZE): number {
  return (page - 1) * size;
}
