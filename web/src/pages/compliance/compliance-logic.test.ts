import { describe, expect, it } from "vitest";
import { buttonSnippet, iframeSnippet, isLoopbackBase, matchesSearch, optOutLink } from "./compliance-logic";

describe("self-service snippets", () => {
  const link = optOutLink("https://api.brand.example/api/v1/");
  it("link to the opt-out form under the API base with the key placeholder", () => {
    expect(link).toBe("https://api.brand.example/api/v1/quorin/opt-out?pk=<publishable_key>");
    expect(iframeSnippet(link)).toBe(
      '<iframe src="https://api.brand.example/api/v1/quorin/opt-out?pk=<publishable_key>" title="退订 / Unsubscribe" width="100%" height="360" style="border:0;max-width:480px"></iframe>',
    );
    expect(buttonSnippet(link)).toContain(
      'href="https://api.brand.example/api/v1/quorin/opt-out?pk=<publishable_key>"',
    );
    expect(buttonSnippet(link)).toContain("background:#be185d;color:#ffffff;font:14px sans-serif;text-decoration:none");
  });

  it("cannot be broken out of by a base holding a quote", () => {
    expect(iframeSnippet(optOutLink('https://x.example/a"onload="alert(1)'))).toContain(
      'src="https://x.example/a&quot;onload=&quot;alert(1)/quorin',
    );
  });

  it.each([
    ["http://127.0.0.1:4200/api/v1", true],
    ["http://127.8.9.10/api/v1", true],
    ["http://localhost:4200/api/v1", true],
    ["http://[::1]:4200/api/v1", true],
    ["https://api.brand.example/api/v1", false],
    ["http://10.0.0.5/api/v1", false],
    ["not a url", false],
  ])("%s is loopback: %s", (base, loopback) => {
    expect(isLoopbackBase(base)).toBe(loopback);
  });
});

describe("search", () => {
  it.each([
    ["Amy.Chen@example.com", "amy", true],
    ["Amy.Chen@example.com", " CHEN@ ", true],
    ["+8613900001234", "0000", true],
    ["+8613900001234", "amy", false],
    ["anything", "   ", true],
  ])("%s ~ %j → %s", (value, query, hit) => {
    expect(matchesSearch(value, query)).toBe(hit);
  });
});
