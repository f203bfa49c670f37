// The demo enterprise's shops; five of the eight are granted to somebody.
import { DAY, type SeedContext } from "../../state.ts";
import type { Shop, ShopShare, ShopsStore } from "./store.ts";

const SHOPS: Array<[name: string, platform: string, code: string, marketplace: string | undefined, dept: string]> = [
  ["启衡天猫旗舰店", "天猫", "tmall", undefined, "2"],
  ["启衡京东自营店", "京东", "jd", undefined, "2"],
  ["启衡抖音小店", "抖音", "douyin", undefined, "2"],
  ["启衡拼多多店", "拼多多", "pdd", undefined, "12"],
  ["Quorin US", "Amazon", "amazon", "US", "12"],
  ["Quorin DE", "Amazon", "amazon", "DE", "12"],
  ["启衡小红书店", "小红书", "xhs", undefined, "2"],
  ["启衡微信小店", "微信", "wechat", undefined, "4"],
];

/** Fixed ids, so other families' seeds can point at shops. */
export const seedShopId = (i: number) => `shp_${String(i + 1).padStart(4, "0")}`;

export function seedShops(s: SeedContext): ShopsStore {
  const userByName = new Map<string, string>();
  for (const u of s.core.users.values()) userByName.set(u.username, u.id);
  const owner = userByName.get("operator") ?? null;
  const shops: Shop[] = SHOPS.map(([name, platformName, platformCode, marketplace, deptId], i) => ({
    id: seedShopId(i),
    name,
    platformName,
    platformCode,
    ...(marketplace ? { marketplace } : {}),
    status: i === 6 ? "paused" : "active",
    deptId,
    ownerUserId: owner,
    createdAt: s.ago((200 - i * 10) * DAY),
  }));
  const grant = (shop: number, username: string, permission: ShopShare["permission"], days: number): ShopShare[] => {
    const userId = userByName.get(username);
    if (!userId) return [];
    return [
      {
        id: s.prng.id("shr"),
        shopId: seedShopId(shop),
        userId,
        permission,
        status: "active",
        expiresAt: null,
        createdAt: s.ago(days * DAY),
      },
    ];
  };
  const shares = [
    ...grant(0, "operator", "admin", 90),
    ...grant(0, "member01", "write", 60),
    ...grant(1, "member01", "write", 50),
    ...grant(2, "member02", "read", 40),
    ...grant(3, "member05", "admin", 30),
    ...grant(4, "member05", "write", 20),
  ];
  return { shops, shares };
}
