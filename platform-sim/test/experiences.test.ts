import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { codePlatform } from "../src/families/code-platform/store.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const token = (await sim.signIn()).access_token;
  const call = (method: string, path: string, body?: unknown) => sim.call(method, path, { token, body });
  return { sim, call, operator: (await sim.signIn("operator")).access_token };
}

describe("experiences", () => {
  it("create, save, publish with version and warnings, archive", async () => {
    const { call } = await setup();
    const created = await call("POST", "/quorin/experiences", { name: "新页", tree: { nodes: [] } });
    assert.equal(created.status, 201);
    assert.deepEqual([created.json.status, created.json.version], ["draft", 0]);
    const id = created.json.id as string;

    // The whole tree survives a save: variants and translations included.
    const tree = {
      nodes: [
        { id: "n_1", type: "Text", props: { text: "i18n:hi" } },
        { id: "n_2", type: "Carousel", props: {} },
      ],
      variants: [{ id: "v1", weight: 2, nodes: [{ id: "n_3", type: "Mystery" }] }],
      i18n: { zh: { hi: "你好" } },
    };
    const saved = await call("PUT", `/quorin/experiences/${id}`, { name: "新页 2", tree });
    assert.equal(saved.status, 200);
    assert.deepEqual(saved.json.tree, tree);

    const pub = await call("PUT", `/quorin/experiences/${id}/publish`);
    assert.equal(pub.status, 200);
    assert.deepEqual([pub.json.experience.status, pub.json.experience.version, pub.json.warnings], ["published", 1, 2]);
    assert.equal((await call("PUT", `/quorin/experiences/${id}/publish`)).json.experience.version, 2);

    // Saving a published experience keeps it published.
    const again = await call("PUT", `/quorin/experiences/${id}`, { name: "新页 3", tree: { nodes: [] } });
    assert.deepEqual([again.json.status, again.json.version], ["published", 2]);

    const archived = await call("PUT", `/quorin/experiences/${id}/archive`);
    assert.deepEqual([archived.json.status, archived.json.name], ["archived", "新页 3"]);
    for (const [method, path, body] of [
      ["PUT", `/quorin/experiences/${id}`, { name: "x", tree: { nodes: [] } }],
      ["PUT", `/quorin/experiences/${id}/publish`, undefined],
      ["PUT", `/quorin/experiences/${id}/archive`, undefined],
    ] as const)
      assert.equal((await call(method, path, body)).status, 409, `${method} ${path}`);
  });

  it("refuses malformed trees, unknown records, foreign ad units and callers without the scope", async () => {
    const { sim, call, operator } = await setup();
    const bad: unknown[] = [
      { nodes: "x" },
      { nodes: [{ type: "Text" }] },
      { nodes: [], variants: {} },
      { nodes: [], i18n: { zh: 1 } },
    ];
    for (const tree of bad) assert.equal((await call("POST", "/quorin/experiences", { name: "x", tree })).status, 400);
    assert.equal((await call("POST", "/quorin/experiences", { name: " ", tree: { nodes: [] } })).status, 400);
    assert.equal((await call("PUT", "/quorin/experiences/exp_nope/publish")).status, 404);
    const ad = await call("POST", "/quorin/experiences", {
      name: "广告",
      tree: { nodes: [{ id: "n_a", type: "AdSlot", props: { ad_unit_id: "adu_someone_else" } }] },
    });
    const refused = await call("PUT", `/quorin/experiences/${ad.json.id}/publish`);
    assert.equal(refused.status, 400);
    assert.match(refused.json.message, /不属于本企业/);
    const denied = await sim.call("POST", "/quorin/experiences", {
      token: operator,
      body: { name: "x", tree: { nodes: [] } },
    });
    assert.equal(denied.status, 403);
  });

  it("templates, from-template with fresh module ids; allowlist and ad units", async () => {
    const { call } = await setup();
    const templates = (await call("GET", "/quorin/experiences/templates")).json as any[];
    assert.ok(templates.length >= 3);
    const t = templates[0];
    const made = await call("POST", "/quorin/experiences/from-template", { templateId: t.id, name: t.name });
    assert.equal(made.status, 201);
    assert.equal(made.json.tree.nodes.length, t.tree.nodes.length);
    for (const n of made.json.tree.nodes) assert.match(n.id, /^n_[0-9a-f]{8}$/);
    assert.equal(
      (await call("POST", "/quorin/experiences/from-template", { templateId: "tpl_x", name: "x" })).status,
      404,
    );

    const allow = (await call("GET", "/quorin/allowlist")).json as any[];
    assert.ok(allow.some((d) => d.domain === "brand.example" && d.source === "manual"));
    assert.equal((await call("POST", "/quorin/allowlist", { domain: "New.Example" })).status, 201);
    assert.equal((await call("POST", "/quorin/allowlist", { domain: "*" })).status, 400);
    assert.equal((await call("POST", "/quorin/allowlist", { domain: "*.Wild.Example" })).json.domain, "*.wild.example");
    assert.equal((await call("DELETE", "/quorin/allowlist/new.example")).status, 200);
    const units = (await call("GET", "/monetization/ad-units")).json as any[];
    assert.ok(units.some((u) => u.ad_format === "banner") && units.some((u) => u.adFormat === "native"));
  });
});

describe("scan landing page", () => {
  it("renders the last published experience for a bound code, with the page's policy as a header", async () => {
    const { sim, call } = await setup();
    const { assignedToken } = codePlatform.seedIndex(sim.ctx);
    const made = await call("POST", "/quorin/experiences", {
      name: "验真页",
      tree: {
        nodes: [
          { id: "n_1", type: "Text", props: { text: "欢迎" } },
          { id: "n_2", type: "Link", props: { url: "https://www.brand.example/x", label: "品牌" } },
          { id: "n_3", type: "CustomHtml", props: { html: `<img src=x onerror="alert(1)"><script>alert(2)</script>` } },
        ],
      },
    });
    await call("PUT", `/quorin/experiences/${made.json.id}/publish`);
    // A later save does not reach scans until the next publish.
    await call("PUT", `/quorin/experiences/${made.json.id}`, { name: "验真页", tree: { nodes: [] } });

    const first = await sim.fetch(`/q/${assignedToken}`);
    assert.equal(first.status, 200);
    const csp = first.headers.get("content-security-policy") ?? "";
    assert.match(csp, /script-src 'none'/);
    const html = await first.text();
    assert.match(html, /<p class="zq-text">欢迎<\/p>/);
    assert.match(html, /<a class="zq-link" href="https:\/\/www.brand.example\/x"/);
    assert.match(html, /正品 · 首次激活/);
    assert.doesNotMatch(html, /onerror|<script/);
    // The first scan activated the code.
    assert.match(await (await sim.fetch(`/q/${assignedToken}`)).text(), /已激活 · 非首次/);

    const hosted = await sim.fetch(`/e/${made.json.id}`);
    assert.equal(hosted.status, 200);
    assert.match(await hosted.text(), /欢迎/);
  });

  it("unknown codes, archived experiences and void codes", async () => {
    const { sim, call } = await setup();
    const unknown = await sim.fetch("/q/ZZZZZZZZZZZZZZ");
    assert.equal(unknown.status, 404);
    assert.match(await unknown.text(), /无效码/);
    const list = (await call("GET", "/quorin/experiences")).json as any[];
    for (const e of list.filter((x) => x.status === "published"))
      await call("PUT", `/quorin/experiences/${e.id}/archive`);
    const { voidToken, assignedToken } = codePlatform.seedIndex(sim.ctx);
    assert.match(await (await sim.fetch(`/q/${assignedToken}`)).text(), /品牌暂未配置落地页/);
    assert.match(await (await sim.fetch(`/q/${voidToken}`)).text(), /无效码/);
    assert.equal((await sim.fetch(`/e/${list[0].id}`)).status, 404);
  });
});
