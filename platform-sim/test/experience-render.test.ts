// The experience renderer: golden fragments per module type, the page
// skeleton (policy, badge, lang), variant choice by weight, visibility, texts,
// destinations, and the custom-HTML bypass table.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  allowlistDomains,
  chooseVariant,
  cleanCustomHtml,
  destinationAllowed,
  fnv1a,
  renderBody,
  renderPage,
  withAttribution,
  type ExperienceNode,
  type ExperienceTree,
  type VisitContext,
} from "../../contract/experience/index.ts";

const node = (
  type: string,
  props: Record<string, unknown> = {},
  extra: Partial<ExperienceNode> = {},
): ExperienceNode => ({
  id: "n_test",
  type,
  props,
  ...extra,
});
const body = (n: ExperienceNode, ctx: VisitContext = {}) => renderBody({ nodes: [n] }, ctx).html;
const ALLOW = { allow: ["brand.com"], token: "T0K" };

describe("module fragments", () => {
  const cases: Array<[string, ExperienceNode, VisitContext, string]> = [
    ["Text", node("Text", { text: "a<b>&'\"" }), {}, `<p class="zq-text">a&lt;b&gt;&amp;&#39;&quot;</p>`],
    ["Text number", node("Text", { text: 42 }), {}, `<p class="zq-text">42</p>`],
    [
      "Image",
      node("Image", { src: "https://x/i.png" }),
      {},
      `<img class="zq-img" loading="lazy" src="https://x/i.png" alt=""/>`,
    ],
    [
      "Video",
      node("Video", { src: "https://x/v.mp4" }),
      {},
      `<video class="zq-video" controls preload="metadata" src="https://x/v.mp4"></video>`,
    ],
    [
      "Audio",
      node("Audio", { src: "https://x/a.mp3" }),
      {},
      `<audio class="zq-audio" controls src="https://x/a.mp3"></audio>`,
    ],
    [
      "Document allowed",
      node("Document", { src: "https://brand.com/m.pdf" }),
      ALLOW,
      `<a class="zq-doc" href="https://brand.com/m.pdf" download>📄 下载文档</a>`,
    ],
    [
      "Document blocked",
      node("Document", { src: "javascript:alert(1)", label: "说明书" }),
      ALLOW,
      `<span class="zq-doc zq-blocked" title="目的地未在白名单">📄 说明书</span>`,
    ],
    [
      "Link allowed, label defaults to url",
      node("Link", { url: "https://www.brand.com/a" }),
      ALLOW,
      `<a class="zq-link" href="https://www.brand.com/a" target="_blank" rel="noopener noreferrer">https://www.brand.com/a</a>`,
    ],
    [
      "Link blocked",
      node("Link", { url: "https://evil.com" }),
      ALLOW,
      `<span class="zq-link zq-blocked" title="目的地未在白名单">链接</span>`,
    ],
    [
      "Shopping with attribution",
      node("Shopping", { url: "https://shop.brand.com/p?x=1" }),
      ALLOW,
      `<a class="zq-cta" href="https://shop.brand.com/p?x=1&amp;quorin_ref=T0K" target="_blank" rel="noopener noreferrer">去购买</a>`,
    ],
    [
      "Shopping blocked",
      node("Shopping", { url: "https://evil.com", label: "买" }),
      ALLOW,
      `<span class="zq-cta zq-blocked" title="目的地未在白名单">买</span>`,
    ],
    [
      "Discount",
      node("Discount", { rewardLabel: "9 折", shopUrl: "https://brand.com/s" }),
      ALLOW,
      `<section class="zq-discount" data-zq-discount data-token="T0K"><span class="zq-discount-label">专属优惠</span><p class="zq-discount-reward">9 折</p><div class="zq-discount-code-box"><code class="zq-discount-code" data-zq-bind="discount-code">领取中…</code><button class="zq-discount-copy" type="button" data-zq-action="copy-discount" data-zq-copy-target="discount-code">复制</button></div><a class="zq-cta" href="https://brand.com/s?quorin_ref=T0K" target="_blank" rel="noopener noreferrer">去使用</a></section>`,
    ],
    [
      "iFrame allowed: scripts without the page's origin",
      node("iFrame", { src: "https://v.brand.com/e" }),
      ALLOW,
      `<iframe class="zq-iframe" src="https://v.brand.com/e" sandbox="allow-scripts" loading="lazy"></iframe>`,
    ],
    [
      "iFrame blocked",
      node("iFrame", { src: "https://evil.com" }),
      ALLOW,
      `<div class="zq-blocked">嵌入内容未在白名单</div>`,
    ],
    [
      "CustomHtml",
      node("CustomHtml", { html: "<p>hi <b>there</b></p>" }),
      {},
      `<div class="zq-custom"><p>hi <b>there</b></p></div>`,
    ],
    [
      "Hub",
      node("Hub", { links: [{ label: "官网", url: "https://brand.com" }, { url: "https://evil.com" }] }),
      ALLOW,
      `<nav class="zq-hub"><a class="zq-hub-link" href="https://brand.com" target="_blank" rel="noopener noreferrer">官网</a><span class="zq-hub-link zq-blocked">https://evil.com</span></nav>`,
    ],
    [
      "AccountHub with chosen sections (unknown keys dropped)",
      node("AccountHub", { sections: ["tier", "bogus", "points"] }),
      {},
      `<section class="zq-account" data-zq-account><h2 class="zq-account-title">我的账户</h2><div class="zq-account-grid"><div class="zq-account-card" data-zq-slot="tier"><span class="zq-account-label">会员等级</span><span class="zq-account-value" data-zq-bind="tier">—</span></div><div class="zq-account-card" data-zq-slot="points"><span class="zq-account-label">积分余额</span><span class="zq-account-value" data-zq-bind="points">—</span></div></div></section>`,
    ],
    [
      "Wishlist shareable",
      node("Wishlist", { shareable: true }),
      {},
      `<section class="zq-wishlist" data-zq-wishlist><h2 class="zq-wishlist-title">我的心愿单</h2><button class="zq-cta" type="button" data-zq-action="add-wishlist">加入心愿单</button><ul class="zq-wishlist-items" data-zq-bind="wishlist"></ul><div class="zq-wishlist-share"><button class="zq-cta" type="button" data-zq-action="share-wishlist">分享心愿单</button><a class="zq-wishlist-share-url" data-zq-bind="wishlist-share" href="#">—</a></div></section>`,
    ],
    [
      "Wishlist not exactly true: no share area",
      node("Wishlist", { shareable: "yes", title: "愿望" }),
      {},
      `<section class="zq-wishlist" data-zq-wishlist><h2 class="zq-wishlist-title">愿望</h2><button class="zq-cta" type="button" data-zq-action="add-wishlist">加入心愿单</button><ul class="zq-wishlist-items" data-zq-bind="wishlist"></ul></section>`,
    ],
    [
      "ReferralPage default share area and shop",
      node("ReferralPage", { rewardLabel: "各得券", shopUrl: "https://brand.com/s" }),
      ALLOW,
      `<section class="zq-referral" data-zq-referral><h2 class="zq-referral-title">推荐有礼</h2><p class="zq-referral-reward">各得券</p><div class="zq-referral-share"><button class="zq-referral-share-btn" type="button" data-zq-action="share-referral">分享推荐链接</button><a class="zq-referral-link" data-zq-bind="referral-link" href="#">—</a><span class="zq-referral-code" data-zq-bind="referral-code">—</span></div><a class="zq-cta" href="https://brand.com/s?quorin_ref=T0K" target="_blank" rel="noopener noreferrer">立即购买</a></section>`,
    ],
    [
      "ReferralPage shareable false",
      node("ReferralPage", { shareable: false }),
      {},
      `<section class="zq-referral" data-zq-referral><h2 class="zq-referral-title">推荐有礼</h2></section>`,
    ],
    [
      "AdSlot without unit id",
      node("AdSlot", { ad_unit_id: "" }),
      { ent: "org", monetizationBase: "https://ads.example" },
      `<div class="zq-blocked zq-adslot-ph"><span class="zq-adslot-tag">Sponsored</span><span class="zq-adslot-unit">未配置</span></div>`,
    ],
    [
      "AdSlot without monetization",
      node("AdSlot", { ad_unit_id: "u1" }),
      {},
      `<div class="zq-blocked zq-adslot-ph"><span class="zq-adslot-tag">Sponsored</span><span class="zq-adslot-unit">u1</span></div>`,
    ],
    [
      "AdSlot served",
      node("AdSlot", { ad_unit_id: "u1", min_height: 0 }),
      { ent: "org", monetizationBase: "https://ads.example", token: "T" },
      `<div class="zq-adslot" data-pelkor-ad-slot="u1" data-pelkor-enterprise="org" data-pelkor-height="90" data-pelkor-ref="T"></div>`,
    ],
    [
      "Form with default target, phone as tel, select options, redirect and key",
      node("Form", {
        fields: [
          { name: "phone", label: "手机", type: "phone", required: true },
          { name: "ch", type: "select", options: ["A", "B<"] },
          { name: "note", type: "textarea" },
        ],
        success_redirect: "https://brand.com/done",
      }),
      { ...ALLOW, apiBase: "https://api.example/api/v1/", publishableKey: "pk_1" },
      `<form class="zq-form" method="post" action="https://api.example/api/v1/quorin/ingest/form" data-token="T0K" data-kind="form" data-zq-redirect="https://brand.com/done?quorin_ref=T0K"><h3>登记信息</h3><input type="hidden" name="_redirect" value="https://brand.com/done?quorin_ref=T0K"><input type="hidden" name="publishableKey" value="pk_1"><input type="hidden" name="_token" value="T0K"><label class="zq-field"><span>手机</span><input type="tel" name="phone" required></label><label class="zq-field"><span>ch</span><select name="ch"><option value="A">A</option><option value="B&lt;">B&lt;</option></select></label><label class="zq-field"><span>note</span><textarea name="note"></textarea></label><button class="zq-cta" type="submit">提交</button></form>`,
    ],
    [
      "Warranty: fixed heading, file field as multipart, foreign action and redirect dropped",
      node("Warranty", {
        title: "ignored",
        action: "https://evil.com/steal",
        success_redirect: "https://evil.com/",
        fields: [{ name: "receipt", type: "file" }],
        submitLabel: "登记保修",
      }),
      ALLOW,
      `<form class="zq-form" method="post" action="/ingest/form" data-token="T0K" data-kind="warranty" enctype="multipart/form-data"><h3>保修登记</h3><label class="zq-field"><span>receipt</span><input type="file" name="receipt"></label><button class="zq-cta" type="submit">登记保修</button></form>`,
    ],
    [
      "Form action on the allowlist",
      node("Form", { action: "https://forms.brand.com/in", title: "报名" }),
      ALLOW,
      `<form class="zq-form" method="post" action="https://forms.brand.com/in" data-token="T0K" data-kind="form"><h3>报名</h3><button class="zq-cta" type="submit">提交</button></form>`,
    ],
    ["unknown type", node("Carousel<-->"), {}, `<!-- skipped unknown module: Carousel&lt;--&gt; -->`],
  ];
  for (const [name, n, ctx, expected] of cases) test(name, () => assert.equal(body(n, ctx), expected));

  test("unknown types are reported; modules are joined by line breaks", () => {
    const r = renderBody({ nodes: [node("Text", { text: "a" }), node("Nope"), node("Text", { text: "b" })] });
    assert.deepEqual(r.skipped, ["Nope"]);
    assert.equal(r.html.split("\n").length, 3);
    assert.equal(r.variantId, undefined);
  });
});

describe("texts and visibility", () => {
  const tree: ExperienceTree = {
    nodes: [node("Text", { text: "i18n:hello" })],
    i18n: { en: { hello: "Hello" }, zh: { hello: "你好" } },
  };
  test("i18n: the context's language, else the first language, else the key", () => {
    assert.match(renderBody(tree, { lang: "zh" }).html, /你好/);
    assert.match(renderBody(tree, { lang: "fr" }).html, /Hello/);
    assert.match(renderBody({ nodes: tree.nodes }).html, />hello</);
    assert.match(renderBody({ ...tree, nodes: [node("Text", { text: "i18n:missing" })] }).html, />missing</);
  });
  test("visibility lists", () => {
    const n = node("Text", { text: "x" }, { visibility: { region: ["CN"], lang: [], segment: ["s1", "s2"] } });
    const shown = (ctx: VisitContext) => renderBody({ nodes: [n] }, ctx).html !== "";
    assert.equal(shown({ region: "CN", segment: ["s2"] }), true);
    assert.equal(shown({ segment: ["s2"] }), false, "no region in the context fails a region rule");
    assert.equal(shown({ region: "US", segment: ["s1"] }), false);
    assert.equal(shown({ region: "CN", segment: ["s9"] }), false);
    assert.equal(shown({ region: "CN" }), false);
    assert.equal(renderBody({ nodes: [node("Text", { text: "x" }, { visibility: { lang: ["en"] } })] }, {}).html, "");
  });
});

describe("destinations", () => {
  const cases: Array<[string, string[], boolean]> = [
    ["https://brand.com/x", ["brand.com"], true],
    ["https://a.b.brand.com", ["*.brand.com"], true],
    ["http://SHOP.Brand.com", ["BRAND.com"], true],
    ["https://notbrand.com", ["brand.com"], false],
    ["https://brand.com.evil.com", ["brand.com"], false],
    ["https://evil.com./", ["*"], false],
    ["https://evil.com./", ["*."], false],
    ["https://evil.com./", ["", " "], false],
    ["https://evil.com./", ["com"], false],
    ["https://brand.com./", ["brand.com"], false],
    ["javascript:alert(1)//brand.com", ["brand.com"], false],
    ["ftp://brand.com", ["brand.com"], false],
    ["/relative", ["brand.com"], false],
    ["https://brand.com", [], false],
  ];
  for (const [url, allow, ok] of cases)
    test(`${url} with [${allow.join(",")}] → ${ok}`, () => assert.equal(destinationAllowed(url, allow), ok));

  test("no entry may match every host", () => {
    assert.deepEqual(allowlistDomains(["*", "*.", "", "  ", "*.*", ".com", "Brand.com", "*.Shop.io"]), [
      "brand.com",
      "shop.io",
    ]);
  });
  test("with an empty allowlist every Link is the struck-through span", () => {
    assert.equal(
      body(node("Link", { url: "https://brand.com" }), { allow: [] }),
      `<span class="zq-link zq-blocked" title="目的地未在白名单">链接</span>`,
    );
  });
  test("attribution", () => {
    assert.equal(withAttribution("https://s.com/p", "A B"), "https://s.com/p?quorin_ref=A%20B");
    assert.equal(withAttribution("https://s.com/p?q=1", "T"), "https://s.com/p?q=1&quorin_ref=T");
    assert.equal(withAttribution("https://s.com/p#top", "T"), "https://s.com/p?quorin_ref=T#top");
    assert.equal(withAttribution("https://s.com/p", undefined), "https://s.com/p");
  });
});

describe("variants", () => {
  const tree = (weights: Array<number | undefined>): ExperienceTree => ({
    nodes: [node("Text", { text: "base" })],
    variants: weights.map((w, i) => ({
      id: `v${i}`,
      nodes: [node("Text", { text: `v${i}` })],
      ...(w === undefined ? {} : { weight: w }),
    })),
  });

  test("FNV-1a over UTF-16 code units", () => {
    assert.equal(fnv1a(""), 2166136261);
    assert.equal(fnv1a("a"), 0xe40c292c);
    assert.equal(fnv1a("foobar"), 0xbf9cf968);
    // One unit per UTF-16 code unit, not per byte: "é" is a single unit 0xE9.
    assert.equal(fnv1a("é"), Math.imul(2166136261 ^ 0xe9, 16777619) >>> 0);
  });

  test("a token always gets the same variant", () => {
    const t = tree([1, 2]);
    const first = chooseVariant(t, "TOKEN123").variantId;
    for (let i = 0; i < 5; i++) assert.equal(chooseVariant(t, "TOKEN123").variantId, first);
  });

  test("only variants of weight 0 or less: the base nodes", () => {
    const r = renderBody(tree([0, -3]), { token: "X" });
    assert.equal(r.variantId, undefined);
    assert.match(r.html, /base/);
  });

  test("distribution over many tokens follows the weights (base counts 1)", () => {
    const t = tree([2, undefined, 0, 6]); // candidates: base 1, v0 2, v1 1, v3 6 → 10
    const counts = new Map<string, number>();
    const N = 20_000;
    for (let i = 0; i < N; i++) {
      const id = chooseVariant(t, `A1${i.toString(36).padStart(12, "0")}`).variantId ?? "base";
      counts.set(id, (counts.get(id) ?? 0) + 1);
    }
    const expected: Record<string, number> = { base: 0.1, v0: 0.2, v1: 0.1, v3: 0.6 };
    assert.equal(counts.has("v2"), false);
    for (const [id, share] of Object.entries(expected)) {
      const got = (counts.get(id) ?? 0) / N;
      assert.ok(Math.abs(got - share) < 0.02, `${id}: ${got} vs ${share}`);
    }
  });
});

describe("page", () => {
  const CSP_NONE =
    "default-src 'self'; img-src https: data:; media-src https:; style-src 'self' 'unsafe-inline'; connect-src 'self'; frame-src https:; script-src 'none'; base-uri 'none'; form-action 'self' https:;";
  const cspOf = (html: string) =>
    /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)?.[1]?.replace(/&#39;/g, "'");

  test("skeleton: lang, title, brand, policy without scripts", () => {
    const { html } = renderPage({ nodes: [node("Text", { text: "x" })] }, { brand: { name: "<Tea>" } });
    assert.ok(
      html.startsWith(
        `<!doctype html><html lang="zh"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">`,
      ),
    );
    assert.match(html, /<title>&lt;Tea&gt;<\/title>/);
    assert.match(
      html,
      /<div class="zq-wrap"><div class="zq-head"><b>&lt;Tea&gt;<\/b><\/div><div class="zq-body"><p class="zq-text">x<\/p><\/div><\/div><\/body><\/html>$/,
    );
    assert.match(html, /--zq:#14B8A6/);
    assert.equal(cspOf(html), CSP_NONE);
    assert.doesNotMatch(html, /<script/);
    assert.match(renderPage({ nodes: [] }, { lang: "en" }).html, /<html lang="en">/);
  });

  const policies: Array<[string, ExperienceTree, VisitContext, string, string[]]> = [
    [
      "SDK (https) with API base elsewhere",
      { nodes: [] },
      { sdkUrl: "https://sdk.example/m.js", apiBase: "https://api.example/api/v1", token: "T", publishableKey: "pk" },
      "default-src 'self'; img-src https: data:; media-src https:; style-src 'self' 'unsafe-inline'; connect-src 'self' https://sdk.example https://api.example; frame-src https:; script-src 'self' https://sdk.example; base-uri 'none'; form-action 'self' https:;",
      [
        `<script src="https://sdk.example/m.js" data-zq-token="T" data-zq-api="https://api.example/api/v1" data-zq-pk="pk" defer></script>`,
      ],
    ],
    ["SDK over http is refused", { nodes: [] }, { sdkUrl: "http://sdk.example/m.js" }, CSP_NONE, []],
    [
      "ad slot only in a variant still loads the monetization script",
      { nodes: [], variants: [{ id: "v", weight: 0, nodes: [node("Hub", {}, { children: [node("AdSlot")] })] }] },
      { ent: "org", monetizationBase: "https://ads.example/base/" },
      "default-src 'self'; img-src https: data:; media-src https:; style-src 'self' 'unsafe-inline'; connect-src 'self'; frame-src https: https://ads.example; script-src 'self' https://ads.example; base-uri 'none'; form-action 'self' https:;",
      [`<script src="https://ads.example/api/v1/monetization/embed.js" async></script>`],
    ],
    [
      "no ads without the enterprise id",
      { nodes: [node("AdSlot")] },
      { monetizationBase: "https://ads.example" },
      CSP_NONE,
      [],
    ],
  ];
  for (const [name, tree, ctx, csp, scripts] of policies)
    test(`policy: ${name}`, () => {
      const { html } = renderPage(tree, ctx);
      assert.equal(cspOf(html), csp);
      assert.deepEqual(html.match(/<script[^>]*><\/script>/g) ?? [], scripts);
    });

  const badges: Array<[VisitContext["verify"], string | null]> = [
    [
      { verdict: "suspicious", status: "active" },
      `<div class="zq-badge" style="background:rgba(244,63,94,0.1);color:#F43F5E">可疑 · 请谨慎</div>`,
    ],
    [
      { verdict: "invalid" },
      `<div class="zq-badge" style="background:rgba(142,142,160,0.12);color:#8E8EA0">无效码</div>`,
    ],
    [{ status: "void" }, `<div class="zq-badge" style="background:rgba(142,142,160,0.12);color:#8E8EA0">无效码</div>`],
    [
      { status: "active" },
      `<div class="zq-badge" style="background:rgba(249,115,22,0.1);color:#F97316">已激活 · 非首次</div>`,
    ],
    [
      { status: "printed" },
      `<div class="zq-badge" style="background:rgba(16,185,129,0.1);color:#10B981">正品 · 首次激活</div>`,
    ],
    [undefined, null],
  ];
  for (const [verify, badge] of badges)
    test(`badge for ${JSON.stringify(verify)}`, () => {
      const { html } = renderPage({ nodes: [] }, verify ? { verify } : {});
      const got = /<div class="zq-badge"[^>]*>[^<]*<\/div>/.exec(html)?.[0] ?? null;
      assert.equal(got, badge);
    });

  test("a brand colour that is not a hex colour cannot reach the style sheet", () => {
    assert.match(renderPage({ nodes: [] }, { brand: { color: "#ec4899" } }).html, /--zq:#ec4899/);
    const { html } = renderPage({ nodes: [] }, { brand: { color: "red}</style><script>alert(1)</script>" } });
    assert.doesNotMatch(html, /<script/);
    assert.match(html, /--zq:#14B8A6/);
  });
});

describe("custom HTML cleaning", () => {
  test("the plain cases: script element, onclick, javascript: link", () => {
    assert.equal(
      cleanCustomHtml(`<p onclick="x()">a</p><script>alert(1)</script><a href="javascript:alert(1)">l</a>`),
      `<p>a</p><a href="#">l</a>`,
    );
  });

  // Each bypass must come out inert: no element or attribute that can run code,
  // no scheme other than the safe ones, nothing dressed as the page's badge.
  const bypasses: Array<[string, string]> = [
    ["split script tag", `<scr<script>ipt>alert(1)</scr</script>ipt>`],
    ["nested script in attribute-looking text", `<<script>script>alert(1)<</script>/script>`],
    [
      "entity-encoded javascript:",
      `<a href="&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)">x</a>`,
    ],
    ["hex entities and tab split", `<a href="jav&#x09;ascript:alert(1)">x</a>`],
    ["raw tab and newline split", `<a href="java\tscr\nipt:alert(1)">x</a>`],
    ["leading control characters", `<a href="\u0001 javascript:alert(1)">x</a>`],
    ["upper case scheme", `<a href="JaVaScRiPt:alert(1)">x</a>`],
    ["vbscript", `<a href="vbscript:msgbox(1)">x</a>`],
    ["data:text/html link", `<a href="data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==">x</a>`],
    ["data:text/html image", `<img src="data:text/html,<script>alert(1)</script>">`],
    ["svg animate", `<svg><a><animate attributeName="href" values="javascript:alert(1)"/><text>x</text></a></svg>`],
    ["svg set", `<svg><set attributeName="onmouseover" to="alert(1)"/></svg>`],
    ["svg onload", `<svg/onload=alert(1)>`],
    ["img onerror unquoted", `<img src=x onerror=alert(1)>`],
    [
      "style overlay faking the badge",
      `<div style="position:fixed;top:0;left:0;width:100%;background:#10B981" class="zq-badge">正品 · 首次激活</div>`,
    ],
    ["iframe srcdoc", `<iframe srcdoc="<script>alert(1)</script>"></iframe>`],
    ["srcdoc on an allowed tag", `<div srcdoc="<script>alert(1)</script>">x</div>`],
    [
      "formaction",
      `<form><button formaction="javascript:alert(1)">go</button></form><button formaction="javascript:alert(1)">go</button>`,
    ],
    ["input formaction", `<input type="submit" formaction="https://evil.com">`],
    ["object data", `<object data="javascript:alert(1)"></object><embed src="javascript:alert(1)">`],
    ["meta refresh", `<meta http-equiv="refresh" content="0;url=javascript:alert(1)">`],
    ["base href", `<base href="https://evil.com/">`],
    ["link import", `<link rel="stylesheet" href="https://evil.com/x.css">`],
    ["style element", `<style>body{display:none}</style>`],
    ["comment trick", `<!--<img src="--><img src=x onerror=alert(1)//">`],
    ["math xlink", `<math><a xlink:href="javascript:alert(1)">x</a></math>`],
    ["xlink:href on a", `<a xlink:href="javascript:alert(1)">x</a>`],
    ["protocol-relative", `<a href="//evil.com">x</a>`],
    ["template", `<template><img src=x onerror=alert(1)></template>`],
    ["noscript mutation", `<noscript><p title="</noscript><img src=x onerror=alert(1)>"></noscript>`],
  ];
  const ACTIVE =
    /<(script|iframe|object|embed|svg|math|style|link|meta|base|form|button|input|template|animate|set)\b|\son[a-z]+\s*=|srcdoc|formaction|javascript:|vbscript:|data:text\/html|style=|class=|\/\/evil/i;
  for (const [name, html] of bypasses)
    test(`bypass: ${name}`, () => {
      const out = cleanCustomHtml(html);
      // Decode what a browser would decode before looking for active parts.
      const decoded = out
        .replace(/&#x([0-9a-f]+);/gi, (_, h) => String.fromCharCode(parseInt(h, 16)))
        .replace(/&#(\d+);/g, (_, d) => String.fromCharCode(Number(d)));
      assert.doesNotMatch(decoded.replace(/&lt;[^]*?&gt;/g, ""), ACTIVE, out);
    });

  test("safe content survives", () => {
    assert.equal(
      cleanCustomHtml(
        `<h2 title="t">标题</h2><a href="https://brand.com" target="_blank">x</a><img src="https://i/x.png" alt="a"><img src="https://i/y.png"><ul><li>1</li></ul>`,
      ),
      `<h2 title="t">标题</h2><a href="https://brand.com" target="_blank" rel="noopener noreferrer">x</a><img src="https://i/x.png" alt="a" /><img src="https://i/y.png" alt="" /><ul><li>1</li></ul>`,
    );
  });
});
