// The simulator's answers against the console's answer shapes (contract/):
// the type check ties the two sides' types; this ties what is actually sent.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import * as audit from "../../contract/audit.ts";
import * as batches from "../../contract/batches.ts";
import * as codes from "../../contract/codes.ts";
import * as credentials from "../../contract/credentials.ts";
import * as devportal from "../../contract/devportal.ts";
import * as domains from "../../contract/domains.ts";
import * as loyalty from "../../contract/loyalty.ts";
import * as integrations from "../../contract/integrations.ts";
import * as notifications from "../../contract/notifications.ts";
import * as packages from "../../contract/packages.ts";
import * as products from "../../contract/products.ts";
import * as promoters from "../../contract/promoters.ts";
import * as reports from "../../contract/reports.ts";
import * as risk from "../../contract/risk.ts";
import * as segments from "../../contract/segments.ts";
import * as serialization from "../../contract/serialization.ts";
import { checkShape, list, type Shape } from "../../contract/shape.ts";
import * as suppression from "../../contract/suppression.ts";
import * as trace from "../../contract/trace.ts";
import { testSim } from "../src/testing.ts";

describe("answers fit the console's contract shapes", () => {
  it("every family's reads and writes, seeded and fresh", async () => {
    const sim = testSim();
    const token = (await sim.signIn()).access_token;
    const call = async (method: string, path: string, body?: unknown) => {
      const r = await sim.call(method, path, { token, body });
      assert.ok(r.status < 300, `${method} ${path}: ${r.status} ${JSON.stringify(r.json)}`);
      return r.json;
    };
    const seed = (await sim.call("GET", "/__sim/codes/seed")).json;
    const pk = (await sim.call("GET", "/__sim/packages/seed")).json;
    const issued = await call("POST", "/quorin/codes/batch", { segmentPrefix: "C3", count: 3, idempotencyKey: "ct" });
    const product = await call("POST", "/products", { title: "契约商品" });
    const suppressed = await call("GET", "/quorin/suppression");
    const card = await call("POST", "/quorin/gift-card/issue", { balance: 100 });
    const [promoter] = await call("GET", "/quorin/promoters");

    const cases: Array<[string, string, unknown, Shape<unknown>]> = [
      ["GET", "/quorin/codes/segments", undefined, segments.segmentList],
      ["GET", "/quorin/codes/batches", undefined, batches.batchList],
      ["POST", "/quorin/codes/batch", { segmentPrefix: "C3", count: 2, idempotencyKey: "ct2" }, batches.issueResult],
      ["GET", `/quorin/codes/batch/${seed.skuBatchId}/stats`, undefined, batches.batchStats],
      ["GET", `/quorin/codes/batch/${issued.batchId}/export`, undefined, batches.batchCsv],
      [
        "POST",
        `/quorin/codes/batch/${issued.batchId}/bind`,
        { resolutionType: "sku", ref: "sku_x" },
        batches.batchBindResult,
      ],
      ["GET", "/quorin/codes?limit=50", undefined, codes.codeList],
      ["GET", `/quorin/codes/${seed.activeToken}`, undefined, codes.code],
      ["GET", `/quorin/codes/${seed.activeToken}/scans`, undefined, codes.scanList],
      ["POST", `/quorin/codes/${seed.printedToken}/bind`, { resolutionType: "item", ref: "itm_1" }, codes.code],
      ["POST", "/quorin/covert/assign", { token: seed.activeToken }, codes.covertIssued],
      ["POST", "/quorin/covert/verify", { token: seed.activeToken, covert: "X" }, codes.covertVerdict],
      ["GET", "/quorin/domains", undefined, domains.domainList],
      ["POST", "/quorin/domains", { hostname: "contract.example.com" }, domains.customDomain],
      ["GET", "/products", undefined, products.productPage],
      ["GET", "/products/skus", undefined, products.skuAnswer],
      ["GET", `/products/${product.id}`, undefined, products.productDetail],
      ["POST", "/products", { title: "另一个" }, products.createdProduct],
      ["POST", `/products/${product.id}/variants/default/skus`, { skuCode: "CT-1" }, products.createdSku],
      ["GET", `/quorin/serialization/items?skuId=${seed.waterSkuId}`, undefined, serialization.serialItemList],
      [
        "POST",
        "/quorin/serialization/items/bulk",
        { skuId: seed.waterSkuId, rows: [{ token: issued.tokens[0], serial: "S1" }, { serial: "S2" }], dryRun: true },
        serialization.importAnswer,
      ],
      ["GET", `/quorin/trace/tokens/${seed.activeToken}`, undefined, trace.traceNodeList],
      ["POST", "/quorin/trace/nodes", { token: seed.activeToken, stage: "retail" }, trace.traceNode],
      ["GET", `/quorin/trace/skus/${seed.waterSkuId}`, undefined, trace.skuStaticTraceAnswer],
      ["GET", "/quorin/audit-panel/stats", undefined, audit.anomalyStatList],
      ["GET", "/quorin/audit-panel/anomalies", undefined, audit.anomalyList],
      ["POST", "/quorin/audit-panel/authorize", { tokens: ["NOPE"], authorizedChannel: "x" }, audit.authorizeResult],
      ["GET", "/quorin/risk/events", undefined, risk.riskEventList],
      ["GET", "/quorin/suppression", undefined, suppression.suppressionList],
      ["GET", `/quorin/suppression/${suppressed[0].id}`, undefined, suppression.suppressionEntry],
      ["POST", "/quorin/suppression/opt-out", { email: "ct@example.com" }, suppression.optOutResult],
      ["POST", "/quorin/packages/container", { level: "box" }, packages.containerAnswer],
      [
        "POST",
        "/quorin/packages/link-batch",
        { parentToken: pk.boxes[0], childTokens: [issued.tokens[1], "NOPE"], level: "box" },
        packages.linkAnswer,
      ],
      ["GET", `/quorin/packages/${pk.pallet}/children`, undefined, packages.nodeList],
      ["GET", `/quorin/packages/${pk.items[0]}/ancestors`, undefined, packages.nodeList],
      ["GET", "/quorin/reports/overview", undefined, reports.summaryOverview],
      ["GET", "/quorin/reports/overview?from=2024-05-01&to=2024-06-13", undefined, reports.periodOverview],
      ["GET", "/quorin/reports/trend?metric=scans&from=2024-05-01&to=2024-06-13", undefined, reports.trendAnswer],
      ["GET", "/quorin/reports/match-rate", undefined, reports.matchRate],
      ["GET", "/quorin/reports/live", undefined, reports.livePulse],
      ["GET", "/quorin/reports/insights", undefined, reports.insightsAnswer],
      ["GET", "/quorin/reports/geo?level=city&country=CN", undefined, reports.geoAnswer],
      ["GET", "/quorin/round-trip", undefined, loyalty.roundTripList],
      ["POST", "/quorin/round-trip/issue", { value: "10%" }, loyalty.roundTripIssueAnswer],
      ["GET", "/quorin/loyalty/summary", undefined, loyalty.pointsSummary],
      ["GET", "/quorin/loyalty/earn-actions", undefined, loyalty.earnActionList],
      ["GET", "/quorin/loyalty/catalog", undefined, loyalty.catalogList],
      ["POST", "/quorin/gift-card/issue", { balance: 5 }, loyalty.giftCard],
      ["POST", "/quorin/gift-card/issue-batch", { count: 2, balance: 5 }, loyalty.giftCardBatchAnswer],
      ["GET", `/quorin/gift-card/${card.code}`, undefined, loyalty.giftCard],
      ["POST", `/quorin/gift-card/${card.code}/void`, undefined, loyalty.giftCardVoidAnswer],
      ["GET", "/quorin/promoters", undefined, promoters.promoterList],
      ["GET", `/quorin/promoters/${promoter.id}/summary`, undefined, promoters.promoterSummary],
      ["GET", "/quorin/promoters/commissions/list", undefined, promoters.commissionList],
      ["GET", "/quorin/devportal/api-keys", undefined, devportal.apiKeyList],
      ["POST", "/quorin/devportal/api-keys", { scopes: ["quorin:code:read"] }, devportal.issuedSecret],
      ["GET", "/quorin/devportal/webhooks", undefined, devportal.webhookList],
      ["GET", "/quorin/devportal/webhooks/deliveries", undefined, devportal.deliveryList],
      ["GET", "/quorin/publishable-keys", undefined, devportal.publishableKeyList],
      ["POST", "/quorin/publishable-keys", {}, devportal.issuedSecret],
      ["GET", "/quorin/integrations", undefined, integrations.connectionList],
      ["GET", "/quorin/apps/shopify/install?shop=a.myshopify.com", undefined, integrations.installAddress],
      ["GET", "/quorin/allowlist", undefined, integrations.allowlist],
      ["GET", "/quorin/credentials", undefined, credentials.credentialRows],
      ["POST", "/quorin/credentials/meta/test", undefined, credentials.credentialTestAnswer],
    ];
    for (const [method, path, body, shape] of cases) {
      const answer = await call(method, path, body);
      assert.equal(checkShape(shape, answer), null, `${method} ${path}`);
    }
    // The list's page carries the notifications the bell renders.
    const page = await call("GET", "/notifications?limit=200");
    assert.equal(checkShape(list(notifications.platformNotification), page.data), null);
  });
});
