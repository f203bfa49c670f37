// The demo enterprise's developer portal: keys in each state the list shows
// (near and at quota, sandbox, unlimited, revoked), two webhooks and a
// delivery log with each status.
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, HOUR, MINUTE, SEED_IDS, type SeedContext } from "../../state.ts";
import {
  API_KEY_PREFIX_LENGTH,
  hashSecret,
  maskKey,
  newSecret,
  type ApiKeyRecord,
  type DeliveryRecord,
  type DevPortal,
  type PublishableKeyRecord,
  type WebhookRecord,
} from "./store.ts";

export function seedDevPortal(s: SeedContext): Seeded<DevPortal, undefined> {
  const { prng, anchor } = s;
  const bytes = (n: number) => Uint8Array.from({ length: n }, () => prng.int(0, 255));
  const secret = (prefix: string) => newSecret(prefix, 32, bytes);

  const apiKey = (
    label: string,
    mode: "live" | "sandbox",
    scopes: string[],
    dailyLimit: number | null,
    usedToday: number | undefined,
    lastUsedAgo: number | undefined,
    ago: number,
    status = "active",
  ): ApiKeyRecord => {
    const key = secret(mode === "live" ? "qk_live_" : "qk_test_");
    return {
      id: prng.id("ak"),
      keyPrefix: key.slice(0, API_KEY_PREFIX_LENGTH),
      keyHash: hashSecret(key),
      label,
      status,
      mode,
      scopes,
      dailyLimit,
      ...(usedToday !== undefined ? { usedToday } : {}),
      ...(lastUsedAgo !== undefined ? { lastUsedAt: new Date(anchor - lastUsedAgo).toISOString() } : {}),
      issuedBy: SEED_IDS.admin,
      createdAt: anchor - ago,
    };
  };
  const apiKeys = [
    apiKey(
      "ERP 同步",
      "live",
      ["quorin:code:read", "quorin:binding:read", "quorin:binding:create"],
      10,
      8,
      12 * MINUTE,
      60 * DAY,
    ),
    apiKey("数据仓库", "live", ["quorin:code:read"], 10, 10, 2 * HOUR, 40 * DAY),
    apiKey("联调沙箱", "sandbox", ["quorin:code:read", "quorin:code:create"], null, 57, 3 * HOUR, 20 * DAY),
    apiKey("BI 报表", "live", ["quorin:campaign:read", "quorin:profile:read"], null, undefined, undefined, 10 * DAY),
    apiKey("旧版对接", "live", ["quorin:code:read"], 1000, 0, 90 * DAY, 200 * DAY, "revoked"),
  ];

  const pk = (label: string | undefined, allowedOrigins: string[], ago: number): PublishableKeyRecord => {
    const key = secret("pk_live_");
    return {
      id: prng.id("pk"),
      keyMasked: maskKey(key),
      keyHash: hashSecret(key),
      ...(label ? { label } : {}),
      status: "active",
      allowedOrigins,
      createdAt: anchor - ago,
    };
  };
  const publishableKeys = [
    pk("官网小票采集", ["https://www.brand-demo.example", "https://shop.brand-demo.example"], 30 * DAY),
    pk(undefined, [], 7 * DAY),
  ];

  const webhook = (url: string, events: string[], ago: number): WebhookRecord => ({
    id: prng.id("wh"),
    url,
    events,
    status: "active",
    createdAt: anchor - ago,
  });
  const crm = webhook(
    "https://crm.brand-demo.example/hooks/quorin",
    ["scan.created", "code.activated", "receipt.verified"],
    25 * DAY,
  );
  const bi = webhook("https://bi.brand-demo.example/ingest", ["campaign.redeemed"], 12 * DAY);

  const deliveries: DeliveryRecord[] = [];
  const delivery = (
    endpointId: string,
    eventType: string,
    status: string,
    statusCode: number | undefined,
    attempts: number,
    ago: number,
  ) =>
    deliveries.push({
      id: prng.id("dlv"),
      endpointId,
      eventType,
      attempts,
      status,
      ...(statusCode !== undefined ? { statusCode } : {}),
      payload: { type: eventType },
      createdAt: anchor - ago,
    });
  for (let i = 0; i < 10; i++)
    delivery(crm.id, i % 2 ? "code.activated" : "scan.created", "delivered", 200, 1, (i + 1) * 3 * HOUR);
  delivery(crm.id, "receipt.verified", "failed", 502, 3, 40 * MINUTE);
  delivery(crm.id, "scan.created", "pending", undefined, 0, 2 * MINUTE);
  delivery(bi.id, "campaign.redeemed", "failed", 500, 2, 5 * HOUR);
  deliveries.sort((a, b) => b.createdAt - a.createdAt);

  return {
    orgs: { [SEED_IDS.demoOrg]: { apiKeys, publishableKeys, webhooks: [crm, bi], deliveries } },
  };
}
