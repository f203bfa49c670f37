import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { unzipSync } from "fflate";
import { codePlatform } from "../src/families/code-platform/store.ts";
import { DEFAULT_SCAN_DOMAIN, TOKEN_ALPHABET } from "../src/families/codes/store.ts";
import { MAX_QR_ARCHIVE_CODES } from "../src/families/codes/routes.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

const TOKEN_RE = new RegExp(`^[A-Z0-9]{2}[${TOKEN_ALPHABET}]{12}$`);

async function setup() {
  const sim = testSim();
  const admin = (await sim.signIn()).access_token;
  const operator = (await sim.signIn("operator")).access_token;
  const noscope = (await sim.signIn("noscope")).access_token;
  const seed = (await sim.call("GET", "/__sim/codes/seed")).json;
  const as = (token: string) => ({
    get: (path: string) => sim.call("GET", path, { token }),
    post: (path: string, body: unknown = {}) => sim.call("POST", path, { token, body }),
    put: (path: string, body: unknown) => sim.call("PUT", path, { token, body }),
  });
  const issue = (body: Record<string, unknown>, token = admin) =>
    sim.call("POST", "/quorin/codes/batch", {
      token,
      body: { segmentPrefix: "A1", count: 10, idempotencyKey: crypto.randomUUID(), ...body },
    });
  const scan = (token: string) => sim.call("POST", "/__sim/codes/scan", { body: { token, channel: "wechat" } });
  return { sim, admin: as(admin), operator: as(operator), noscope: as(noscope), issue, scan, seed };
}

describe("issuing batches", () => {
  it("answers a repeated idempotency key with the first batch and never issues a second", async () => {
    const { admin, issue } = await setup();
    const before = (await admin.get("/quorin/codes/batches")).json.length;
    const key = crypto.randomUUID();
    const first = await issue({ idempotencyKey: key, count: 25 });
    const retry = await issue({ idempotencyKey: key, count: 25 });
    const changed = await issue({ idempotencyKey: key, count: 99, segmentPrefix: "B2" });
    assert.equal(first.status, 201);
    assert.equal(retry.status, 200);
    assert.equal(retry.json.batchId, first.json.batchId);
    assert.deepEqual(retry.json.tokens, first.json.tokens);
    assert.equal(changed.json.batchId, first.json.batchId);
    assert.equal((await admin.get("/quorin/codes/batches")).json.length, before + 1);
    const other = await issue({ count: 25 });
    assert.notEqual(other.json.batchId, first.json.batchId);
  });

  it("issues unique, well-formed tokens with consecutive sequence numbers inside the segment", async () => {
    const { admin, issue } = await setup();
    const segBefore = (await admin.get("/quorin/codes/segments")).json.find((s: any) => s.prefix === "A1");
    const r = await issue({ count: 500, label: "  春季  ", note: "" });
    assert.equal(r.json.tokens.length, 500);
    assert.equal(new Set(r.json.tokens).size, 500);
    for (const t of r.json.tokens) assert.match(t, TOKEN_RE);
    assert.ok(r.json.tokens.every((t: string) => t.startsWith("A1")));
    assert.equal(r.json.seqStart, segBefore.issuedCount + 1);
    assert.equal(r.json.seqEnd, segBefore.issuedCount + 500);
    const batch = (await admin.get("/quorin/codes/batches")).json[0];
    assert.equal(batch.batchId, r.json.batchId);
    assert.equal(batch.label, "春季");
    assert.equal("note" in batch, false);
    assert.deepEqual(batch.byStatus, { printed: 500, assigned: 0, active: 0, void: 0 });
  });

  it("refuses counts that are not whole numbers from 1 to 1,000,000", async () => {
    const { issue } = await setup();
    for (const count of [0, -3, 1.5, 1_000_001, "10", null]) {
      const r = await issue({ count });
      assert.equal(r.status, 400, `count ${String(count)}`);
      assert.equal(typeof r.json.message, "string");
    }
  });

  it("binds a typed batch at issue and refuses a url or unknown type", async () => {
    const { issue } = await setup();
    const typed = await issue({ resolutionType: "sku", ref: " SKU-AB-123 " });
    assert.equal(typed.json.bound, "sku:SKU-AB-123");
    for (const body of [
      { resolutionType: "url", ref: "x" },
      { resolutionType: "item" },
      { resolutionType: "pallet", ref: "x" },
    ]) {
      assert.equal((await issue(body)).status, 400, JSON.stringify(body));
    }
  });

  it("creates a new segment on first use and refuses an archived one", async () => {
    const { admin, issue } = await setup();
    const created = await issue({ segmentPrefix: "q7", segmentName: "新线" });
    assert.equal(created.status, 201);
    assert.ok(created.json.tokens[0].startsWith("Q7"));
    const seg = (await admin.get("/quorin/codes/segments")).json.find((s: any) => s.prefix === "Q7");
    assert.deepEqual([seg.name, seg.status, seg.issuedCount], ["新线", "active", 10]);
    const archived = await issue({ segmentPrefix: "Z9" });
    assert.equal(archived.status, 409);
    assert.match(archived.json.message, /已归档/);
    assert.equal((await issue({ segmentPrefix: "A-" })).status, 400);
  });

  it("issues a batch of 1,000,000 codes with distinct tokens", async () => {
    const { issue, admin } = await setup();
    const r = await issue({ count: 1_000_000, segmentPrefix: "M1" });
    assert.equal(r.status, 201);
    const tokens: string[] = r.json.tokens;
    assert.equal(tokens.length, 1_000_000);
    assert.equal(new Set(tokens).size, 1_000_000);
    assert.match(tokens[999_999]!, TOKEN_RE);
    const last = await admin.get(`/quorin/codes/${tokens[999_999]}`);
    assert.deepEqual([last.json.status, last.json.seq, last.json.batchId], ["printed", 1_000_000, r.json.batchId]);
    const stats = await admin.get(`/quorin/codes/batch/${r.json.batchId}/stats`);
    assert.equal(stats.json.total, 1_000_000);
  });
});

describe("segments", () => {
  it("renames, sets a default type, archives and restores", async () => {
    const { admin } = await setup();
    const edited = await admin.put("/quorin/codes/segments/C3", {
      name: "渠道",
      note: "经销",
      defaultResolutionType: "group",
    });
    assert.deepEqual(
      [edited.json.name, edited.json.note, edited.json.defaultResolutionType],
      ["渠道", "经销", "group"],
    );
    assert.equal((await admin.put("/quorin/codes/segments/C3", { defaultResolutionType: "blank" })).status, 400);
    assert.equal((await admin.put("/quorin/codes/segments/C3", { status: "archived" })).json.status, "archived");
    assert.equal((await admin.put("/quorin/codes/segments/C3", { status: "active" })).json.status, "active");
    assert.equal((await admin.put("/quorin/codes/segments/XX", { name: "x" })).status, 404);
  });
});

describe("code lifecycle", () => {
  it("moves printed → assigned → active and refuses what the state forbids", async () => {
    const { admin, issue, scan } = await setup();
    const [token] = (await issue({ count: 1 })).json.tokens;
    const target = { resolutionType: "sku", ref: "sku_demo" };
    const steps: [string, string, unknown, number, string?][] = [
      ["rebind before bind", `/quorin/codes/${token}/rebind`, target, 409],
      ["bind", `/quorin/codes/${token}/bind`, target, 200, "assigned"],
      ["bind twice", `/quorin/codes/${token}/bind`, target, 409],
      [
        "rebind while assigned",
        `/quorin/codes/${token}/rebind`,
        { resolutionType: "group", ref: "grp_1" },
        200,
        "assigned",
      ],
    ];
    for (const [label, path, body, status, after] of steps) {
      const r = await admin.post(path, body);
      assert.equal(r.status, status, label);
      if (after) assert.equal(r.json.status, after, label);
    }
    assert.equal((await admin.get(`/quorin/codes/${token}`)).json.targetRef, "grp_1");

    const scanned = await scan(token);
    assert.equal(scanned.json.code.status, "active");
    assert.ok(scanned.json.code.activatedAt > 0);
    const frozen = await admin.post(`/quorin/codes/${token}/rebind`, target);
    assert.equal(frozen.status, 409);
    assert.match(frozen.json.message, /已激活/);
    assert.equal((await scan(token)).json.code.status, "active");
    assert.equal((await admin.get(`/quorin/codes/${token}/scans`)).json.length, 2);

    const voided = await admin.post(`/quorin/codes/${token}/void`, { reason: " 丢失 " });
    assert.deepEqual([voided.json.status, voided.json.voidReason], ["void", "丢失"]);
    for (const path of ["void", "bind", "rebind"]) {
      assert.equal((await admin.post(`/quorin/codes/${token}/${path}`, target)).status, 409, path);
    }
    assert.equal((await scan(token)).json.code.status, "void");
  });

  it("does not activate a printed code on scan", async () => {
    const { issue, scan } = await setup();
    const [token] = (await issue({ count: 1 })).json.tokens;
    assert.equal((await scan(token)).json.code.status, "printed");
  });

  it("accepts lower-case look-ups and answers 404 for unknown codes", async () => {
    const { admin, seed } = await setup();
    assert.equal((await admin.get(`/quorin/codes/${seed.activeToken.toLowerCase()}`)).json.token, seed.activeToken);
    assert.equal((await admin.get("/quorin/codes/A1ZZZZZZZZZZZZ")).status, 404);
    assert.equal((await admin.get("/quorin/codes/nope")).status, 404);
  });

  it("keeps url bindings on the default or a verified domain, over https", async () => {
    const { admin, seed } = await setup();
    const bind = (url: string) => admin.post(`/quorin/codes/${seed.printedToken}/bind`, { resolutionType: "url", url });
    for (const url of [
      "https://evil.example/promo",
      "http://qr.quorin.example/x",
      "javascript:alert(1)",
      "https://m.brand-demo.example/x",
    ]) {
      assert.equal((await bind(url)).status, 400, url);
    }
    const ok = await bind("https://scan.brand-demo.example/promo/spring");
    assert.equal(ok.status, 200);
    assert.equal(ok.json.targetUrl, "https://scan.brand-demo.example/promo/spring");
  });

  it("binds only the printed codes of a batch", async () => {
    const { admin, issue, seed } = await setup();
    const r = await issue({ count: 5 });
    await admin.post(`/quorin/codes/${r.json.tokens[0]}/bind`, { resolutionType: "sku", ref: "a" });
    await admin.post(`/quorin/codes/${r.json.tokens[1]}/void`, {});
    const bound = await admin.post(`/quorin/codes/batch/${r.json.batchId}/bind`, {
      resolutionType: "url",
      url: `https://${DEFAULT_SCAN_DOMAIN}`,
    });
    assert.deepEqual(bound.json, { bound: 3 });
    const stats = (await admin.get(`/quorin/codes/batch/${r.json.batchId}/stats`)).json;
    assert.deepEqual(stats.byStatus, { printed: 0, assigned: 4, active: 0, void: 1 });
    assert.equal((await admin.get(`/quorin/codes/${r.json.tokens[0]}`)).json.targetRef, "a");
    assert.equal(
      (await admin.post(`/quorin/codes/batch/${seed.blankBatchId}/bind`, { resolutionType: "sku" })).status,
      400,
    );
  });
});

describe("library listing", () => {
  it("pages through the filtered codes newest batch first", async () => {
    const { admin, issue } = await setup();
    const a = await issue({ count: 30, segmentPrefix: "L1" });
    const b = await issue({ count: 30, segmentPrefix: "L1" });
    await admin.post(`/quorin/codes/${a.json.tokens[3]}/void`, {});
    const page = (q: string) => admin.get(`/quorin/codes?${q}`).then((r) => r.json.map((c: any) => c.token));
    assert.deepEqual(await page("segment=L1&limit=20&offset=0"), b.json.tokens.slice(0, 20));
    assert.deepEqual(await page("segment=L1&limit=20&offset=20"), [
      ...b.json.tokens.slice(20),
      ...a.json.tokens.slice(0, 10),
    ]);
    assert.deepEqual(await page("segment=L1&status=void"), [a.json.tokens[3]]);
    assert.deepEqual(await page(`batchId=${a.json.batchId}&status=printed&limit=2&offset=3`), [
      a.json.tokens[4],
      a.json.tokens[5],
    ]);
    assert.deepEqual(await page("segment=L1&limit=0"), []);
    assert.equal((await admin.get("/quorin/codes?status=lost")).status, 400);
  });
});

describe("exports", () => {
  it("writes the printing file with a link per code", async () => {
    const { admin, issue } = await setup();
    const r = await issue({ count: 3 });
    const csv: string = (await admin.get(`/quorin/codes/batch/${r.json.batchId}/export`)).json.csv;
    const lines = csv.trim().split("\n");
    assert.equal(lines[0], "seq,token,url");
    assert.deepEqual(
      lines.slice(1).map((l) => l.split(",")),
      r.json.tokens.map((t: string, i: number) => [
        String(r.json.seqStart + i),
        t,
        `https://${DEFAULT_SCAN_DOMAIN}/q/${t}`,
      ]),
    );
  });

  it("builds a ZIP of QR PNGs for a verified domain, refuses others and oversized batches", async () => {
    const { sim, admin, issue } = await setup();
    const r = await issue({ count: 4 });
    const res = await sim.fetch(
      `/api/v1/quorin/codes/batch/${r.json.batchId}/export-qr?domain=scan.brand-demo.example`,
      {
        headers: { Authorization: `Bearer ${(await sim.signIn()).access_token}` },
      },
    );
    assert.equal(res.status, 200);
    assert.equal(res.headers.get("content-type"), "application/zip");
    assert.match(res.headers.get("content-disposition") ?? "", new RegExp(`quorin-qr-${r.json.batchId}\\.zip`));
    const files = unzipSync(new Uint8Array(await res.arrayBuffer()));
    const names = Object.keys(files).sort();
    assert.equal(names.length, 4);
    names.forEach((name, i) => assert.ok(name.endsWith(`${r.json.tokens[i]}.png`), name));
    for (const bytes of Object.values(files)) assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47]);

    assert.equal(
      (await admin.get(`/quorin/codes/batch/${r.json.batchId}/export-qr?domain=m.brand-demo.example`)).status,
      400,
    );
    const big = await issue({ count: MAX_QR_ARCHIVE_CODES + 1 });
    const refused = await admin.get(`/quorin/codes/batch/${big.json.batchId}/export-qr`);
    assert.equal(refused.status, 413);
    assert.match(refused.json.message, new RegExp(`最多 ${MAX_QR_ARCHIVE_CODES} 个码`));
  });
});

describe("scopes and tenancy", () => {
  it("checks the scope of every write", async () => {
    const { operator, noscope, seed } = await setup();
    const target = { resolutionType: "sku", ref: "x" };
    const cases: [string, typeof operator, string, unknown, number][] = [
      [
        "operator issues",
        operator,
        "/quorin/codes/batch",
        { segmentPrefix: "A1", count: 1, idempotencyKey: "op-1" },
        201,
      ],
      [
        "noscope issues",
        noscope,
        "/quorin/codes/batch",
        { segmentPrefix: "A1", count: 1, idempotencyKey: "ns-1" },
        403,
      ],
      ["operator binds", operator, `/quorin/codes/${seed.printedToken}/bind`, target, 403],
      ["operator rebinds", operator, `/quorin/codes/${seed.assignedToken}/rebind`, target, 403],
      ["operator batch-binds", operator, `/quorin/codes/batch/${seed.blankBatchId}/bind`, target, 403],
      ["operator voids", operator, `/quorin/codes/${seed.printedToken}/void`, {}, 403],
      ["operator covert", operator, "/quorin/covert/assign", { token: seed.printedToken }, 403],
      ["operator trace", operator, "/quorin/trace/nodes", { token: seed.printedToken, stage: "qc" }, 403],
      [
        "operator import",
        operator,
        "/quorin/serialization/items/bulk",
        { skuId: seed.waterSkuId, rows: [], dryRun: true },
        403,
      ],
      ["operator product", operator, "/products", { title: "x" }, 403],
      ["operator domain", operator, "/quorin/domains", { hostname: "a.example.com" }, 403],
    ];
    for (const [label, who, path, body, status] of cases)
      assert.equal((await who.post(path, body)).status, status, label);
    assert.equal((await operator.put("/quorin/codes/segments/A1", { name: "x" })).status, 403);
  });

  it("keeps each enterprise's codes to itself", async () => {
    const { sim, seed } = await setup();
    assert.equal(codePlatform.of(sim.ctx, SEED_IDS.demoOrg).codes.hasCode(seed.activeToken), true);
    assert.equal(codePlatform.of(sim.ctx, SEED_IDS.ssoOrg).codes.hasCode(seed.activeToken), false);
  });
});

describe("covert marks", () => {
  it("shows the mark once and checks it later", async () => {
    const { admin, seed } = await setup();
    const token = seed.assignedToken;
    assert.deepEqual((await admin.post("/quorin/covert/verify", { token, covert: "X" })).json, {
      token,
      hasCovert: false,
      genuine: false,
    });
    assert.equal((await admin.get(`/quorin/codes/${token}`)).json.hasCovert, undefined);
    const { covert } = (await admin.post("/quorin/covert/assign", { token })).json;
    // The record says a mark exists (so the console asks before replacing it), never which.
    assert.equal((await admin.get(`/quorin/codes/${token}`)).json.hasCovert, true);
    assert.match(covert, /^[0-9A-Z]{10}$/);
    assert.equal(
      (await admin.post("/quorin/covert/verify", { token, covert: ` ${covert.toLowerCase()} ` })).json.genuine,
      true,
    );
    assert.equal((await admin.post("/quorin/covert/verify", { token, covert: "WRONG" })).json.genuine, false);
    assert.equal(JSON.stringify((await admin.get(`/quorin/codes/${token}`)).json).includes(covert), false);
  });
});

describe("trace nodes", () => {
  it("adds nodes to a code's chain in time order", async () => {
    const { sim, admin, seed } = await setup();
    const token = seed.printedToken;
    assert.equal((await admin.post("/quorin/trace/nodes", { token, stage: "production" })).status, 201);
    sim.clock.advance(1000);
    const second = await admin.post("/quorin/trace/nodes", { token, stage: "qc", data: { note: "合格" } });
    assert.deepEqual(second.json.data, { note: "合格" });
    const chain = (await admin.get(`/quorin/trace/tokens/${token}`)).json;
    assert.deepEqual(
      chain.map((n: any) => n.stage),
      ["production", "qc"],
    );
    assert.equal((await admin.post("/quorin/trace/nodes", { token, stage: "shipping" })).status, 400);
    assert.equal((await admin.post("/quorin/trace/nodes", { token: "A1ZZZZZZZZZZZZ", stage: "qc" })).status, 404);
  });
});
