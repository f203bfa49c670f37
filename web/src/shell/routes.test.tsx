import { describe, expect, it } from "vitest";
import { consoleRoutes, signInReturnPath } from "./routes";

describe("where a signed-out start returns to after signing in", () => {
  const routes = consoleRoutes(<p>layout</p>, <p>sign-in</p>);
  it.each([
    ["/issue", "?batch=7", "#top", "/issue?batch=7#top"],
    ["/members/team", "?page=roles", "", "/members/team?page=roles"],
    ["/codes/abc", "", "", "/codes/abc"],
    // The start and unknown addresses redirect to the dashboard before the guard sees them.
    ["/", "?x=1", "", "/dashboard"],
    ["/index.html", "", "", "/dashboard"],
    ["/login", "", "", null],
  ])("%s%s%s → %s", (pathname, search, hash, expected) => {
    expect(signInReturnPath(routes, { pathname, search, hash })).toBe(expected);
  });
});
