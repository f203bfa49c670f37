import { describe, expect, it } from "vitest";
import { libraryOffset, libraryTotalPages } from "./paging";

describe("library paging", () => {
  it.each([
    [1, 20, 2, 0],
    [1, 19, 1, 0],
    [2, 0, 2, 20],
    [3, 20, 4, 40],
  ])("page %i with %i codes offers %i pages (offset %i)", (page, rows, pages, offset) => {
    expect(libraryTotalPages(page, rows)).toBe(pages);
    expect(libraryOffset(page)).toBe(offset);
  });
});
