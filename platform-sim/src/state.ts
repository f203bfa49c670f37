// The simulator's in-memory store and its deterministic seed.
//
// Core records (enterprises, users, memberships, and the notifications and
// release trains their families seed) live here. Endpoint families keep their
// own data in named slices (`Store.slice`, through enterprise-state.ts), each
// seeded from its own PRNG stream derived from the seed and the slice name,
// so adding a family never shifts another family's data.
import { createHash, randomBytes, scryptSync, timingSafeEqual } from "node:crypto";
import type { PlatformNotification } from "../../contract/notifications.ts";
import { seedNotifications } from "./families/notifications/seed.ts";
import { seedReleaseTrains } from "./families/platform/seed.ts";
import { Prng } from "./prng.ts";
import { ADMIN_SCOPES, PRODUCT_READ_SCOPE } from "./scopes.ts";

export const DEFAULT_SEED = 20240611;

/** Fixed ids of the well-known seed records, for tests and other families. */
export const SEED_IDS = {
  demoOrg: "org_demo01",
  ssoOrg: "org_north01",
  admin: "usr_admin01",
  operator: "usr_oper01",
  noscope: "usr_noscope01",
  outsider: "usr_outsider01",
  lapsed: "usr_lapsed01",
  ssoUser: "usr_sso01",
  marketer: "usr_market01",
  teamlead: "usr_team01",
} as const;

export interface DemoSettings {
  /** Company name typed at sign-in for the demo enterprise (its slug). */
  company: string;
  /** User name of the all-scopes administrator. */
  user: string;
  /** Password of every seeded demo account. */
  password: string;
}

export const DEFAULT_DEMO: DemoSettings = { company: "demo", user: "admin", password: "demo1234" };

export interface Enterprise {
  id: string;
  slug: string;
  name: string;
  ssoEnforced: boolean;
  ssoProvider: string | null;
  createdAt: string;
}

export interface User {
  id: string;
  username: string;
  displayName: string;
  email: string;
  phone: string | null;
  avatarUrl: string | null;
  /** "active" or "pending" (invited, never signed in). */
  status: "active" | "pending";
  /** scrypt hash; null for accounts that cannot sign in with a password. */
  password: { salt: string; hash: string } | null;
  createdAt: string;
}

export interface Membership {
  userId: string;
  enterpriseId: string;
  roles: string[];
  scopes: string[];
  /** Products this member may open (checked live by the product access endpoint). */
  products: string[];
  joinedAt: string;
}

/** A member's notification as stored: the wire record and its owner. */
export interface Notification extends PlatformNotification {
  id: string;
  userId: string;
  orgId: string;
  title: string;
  body: string;
  createdAt: string;
  isRead: boolean;
  severity: "info" | "success" | "warning" | "critical";
  type: string;
  category?: string;
  data?: Record<string, unknown>;
}

export interface ReleaseComponent {
  component: string;
  componentType: string;
  version: string;
  minVersion?: string;
  enforcement?: string;
  notes?: string;
}

export interface ReleaseTrain {
  train: string;
  channel: string;
  publishedAt: string;
  components: ReleaseComponent[];
}

export interface Avatar {
  contentType: string;
  bytes: Uint8Array;
}

export interface CoreData {
  enterprises: Map<string, Enterprise>;
  users: Map<string, User>;
  memberships: Membership[];
  notifications: Notification[];
  releaseTrains: Map<string, ReleaseTrain>;
  avatars: Map<string, Avatar>;
}

/** What a slice initialiser gets: its own PRNG and the seeded core records. */
export interface SeedContext {
  prng: Prng;
  /** The clock reading the seed is anchored to (ms since the epoch). */
  anchor: number;
  core: CoreData;
  demo: DemoSettings;
  /** ISO timestamp `msAgo` before the anchor. */
  ago(msAgo: number): string;
}

export const MINUTE = 60_000;
export const HOUR = 60 * MINUTE;
export const DAY = 24 * HOUR;

export function hashPassword(password: string, salt = randomBytes(16).toString("hex")) {
  // Low scrypt cost: this is a simulator, but it still never keeps passwords in clear.
  const hash = scryptSync(password, salt, 32, { N: 1024, r: 8, p: 1 }).toString("hex");
  return { salt, hash };
}

export function checkPassword(user: User, password: string): boolean {
  if (!user.password) return false;
  const candidate = Buffer.from(hashPassword(password, user.password.salt).hash, "hex");
  const stored = Buffer.from(user.password.hash, "hex");
  return candidate.length === stored.length && timingSafeEqual(candidate, stored);
}

function streamSeed(seed: number, name: string): number {
  return createHash("sha256").update(`${seed}:${name}`).digest().readUInt32LE(0);
}

export class Store {
  core!: CoreData;
  readonly demo: DemoSettings;
  private seedValue: number;
  private anchor: number;
  private counter = 0;
  private slices = new Map<string, { init: (s: SeedContext) => unknown; value: unknown }>();

  constructor(opts: { seed?: number; anchor: number; demo?: Partial<DemoSettings> }) {
    this.seedValue = opts.seed ?? DEFAULT_SEED;
    this.anchor = opts.anchor;
    this.demo = { ...DEFAULT_DEMO, ...opts.demo };
    this.reset();
  }

  get seed(): number {
    return this.seedValue;
  }

  /** Re-seeds everything (core and every slice). */
  reset(opts: { seed?: number; anchor?: number } = {}): void {
    if (opts.seed !== undefined) this.seedValue = opts.seed;
    if (opts.anchor !== undefined) this.anchor = opts.anchor;
    this.counter = 0;
    this.core = seedCore(this.seedContext("core", null as unknown as CoreData));
    for (const [name, slice] of this.slices) slice.value = slice.init(this.seedContext(name, this.core));
  }

  /**
   * Registers a family's data slice and returns its accessor. Call the accessor
   * on every request (a reset replaces the value).
   */
  slice<T>(name: string, init: (s: SeedContext) => T): () => T {
    if (this.slices.has(name)) throw new Error(`slice ${name} registered twice`);
    const entry = { init: init as (s: SeedContext) => unknown, value: init(this.seedContext(name, this.core)) };
    this.slices.set(name, entry);
    return () => entry.value as T;
  }

  private seedContext(name: string, core: CoreData): SeedContext {
    const anchor = this.anchor;
    return {
      prng: new Prng(streamSeed(this.seedValue, name)),
      anchor,
      core,
      demo: this.demo,
      ago: (msAgo: number) => new Date(anchor - msAgo).toISOString(),
    };
  }

  /**
   * A fresh id for a record created at run time, e.g. nextId("ntf") ->
   * "ntf_n00000001". Seeded ids are hex, so the two never collide.
   */
  nextId(prefix: string): string {
    this.counter++;
    return `${prefix}_n${String(this.counter).padStart(8, "0")}`;
  }

  // --- core queries used by several families ---

  enterpriseByLogin(company: string): Enterprise | undefined {
    const want = company.trim().toLowerCase();
    for (const e of this.core.enterprises.values()) {
      if (e.slug.toLowerCase() === want || e.name.toLowerCase() === want) return e;
    }
    return undefined;
  }

  membership(userId: string, enterpriseId: string): Membership | undefined {
    return this.core.memberships.find((m) => m.userId === userId && m.enterpriseId === enterpriseId);
  }

  memberByUsername(enterpriseId: string, username: string): { user: User; membership: Membership } | undefined {
    const want = username.trim().toLowerCase();
    for (const m of this.core.memberships) {
      if (m.enterpriseId !== enterpriseId) continue;
      const user = this.core.users.get(m.userId);
      if (user && user.username.toLowerCase() === want) return { user, membership: m };
    }
    return undefined;
  }

  notificationsOf(userId: string, orgId: string): Notification[] {
    return this.core.notifications.filter((n) => n.userId === userId && n.orgId === orgId);
  }
}

// ---------------------------------------------------------------------------

const SURNAMES = ["王", "李", "张", "刘", "陈", "杨", "黄", "吴", "徐", "何", "高", "郭"];
const GIVEN = ["思远", "雨桐", "浩然", "子涵", "嘉怡", "明轩", "欣然", "俊杰", "诗琪", "晨曦", "宇航", "若溪"];
const MEMBER_ROLES = ["product_manager", "data_analyst", "cs_manager", "designer", "compliance_officer", "viewer"];

function seedCore(s: SeedContext): CoreData {
  const { prng, demo } = s;
  const enterprises = new Map<string, Enterprise>();
  const users = new Map<string, User>();
  const memberships: Membership[] = [];

  const addEnterprise = (e: Enterprise) => enterprises.set(e.id, e);
  addEnterprise({
    id: SEED_IDS.demoOrg,
    slug: demo.company,
    name: "启衡演示企业",
    ssoEnforced: false,
    ssoProvider: null,
    createdAt: s.ago(400 * DAY),
  });
  addEnterprise({
    id: SEED_IDS.ssoOrg,
    slug: "northstar",
    name: "北辰集团",
    ssoEnforced: true,
    ssoProvider: "feishu",
    createdAt: s.ago(300 * DAY),
  });

  // One password hash shared by all seeded sign-in accounts: same password, and
  // hashing once keeps a reset fast.
  const demoPassword = hashPassword(demo.password, prng.hex(32));

  const addUser = (
    u: Omit<User, "avatarUrl" | "phone" | "status" | "password" | "createdAt"> & Partial<User>,
    m: Omit<Membership, "userId" | "joinedAt"> & { joinedAt?: string },
    canSignIn = true,
  ) => {
    users.set(u.id, {
      phone: null,
      avatarUrl: null,
      status: "active",
      password: canSignIn ? demoPassword : null,
      createdAt: s.ago(prng.int(30, 360) * DAY),
      ...u,
    });
    memberships.push({ userId: u.id, joinedAt: m.joinedAt ?? s.ago(prng.int(10, 300) * DAY), ...m });
  };

  const demoOrg = SEED_IDS.demoOrg;
  addUser(
    {
      id: SEED_IDS.admin,
      username: demo.user,
      displayName: "林晓",
      email: "lin.xiao@demo.example",
      phone: "+86 138 0000 0001",
    },
    { enterpriseId: demoOrg, roles: ["owner", "enterprise_admin"], scopes: [...ADMIN_SCOPES], products: ["quorin"] },
  );
  addUser(
    { id: SEED_IDS.operator, username: "operator", displayName: "赵一鸣", email: "zhao.yiming@demo.example" },
    {
      enterpriseId: demoOrg,
      roles: ["operator"],
      scopes: [PRODUCT_READ_SCOPE, "quorin:code:create"],
      products: ["quorin"],
    },
  );
  addUser(
    { id: SEED_IDS.noscope, username: "noscope", displayName: "孙悦", email: "sun.yue@demo.example" },
    { enterpriseId: demoOrg, roles: [], scopes: [PRODUCT_READ_SCOPE], products: ["quorin"] },
  );
  addUser(
    { id: SEED_IDS.outsider, username: "outsider", displayName: "周宁", email: "zhou.ning@demo.example" },
    { enterpriseId: demoOrg, roles: ["viewer"], scopes: [], products: [] },
  );
  // Still carries the product scope in its directory entry, but the product
  // grant itself was withdrawn: signs in, then meets the access check's 403.
  addUser(
    { id: SEED_IDS.lapsed, username: "lapsed", displayName: "钱程", email: "qian.cheng@demo.example" },
    { enterpriseId: demoOrg, roles: ["viewer"], scopes: [PRODUCT_READ_SCOPE, "quorin:code:read"], products: [] },
  );

  // Members without a password: colleagues the administration pages list.
  for (let i = 0; i < 10; i++) {
    const name = prng.pick(SURNAMES) + prng.pick(GIVEN);
    const id = prng.id("usr", 10);
    const pending = i >= 8;
    addUser(
      {
        id,
        username: `member${String(i + 1).padStart(2, "0")}`,
        displayName: name,
        email: `member${i + 1}@demo.example`,
        status: pending ? "pending" : "active",
      },
      {
        enterpriseId: demoOrg,
        roles: pending ? [] : [prng.pick(MEMBER_ROLES)],
        scopes: [PRODUCT_READ_SCOPE, "quorin:code:read"],
        products: ["quorin"],
      },
      false,
    );
  }

  addUser(
    { id: SEED_IDS.ssoUser, username: "sso.user", displayName: "韩冬", email: "han.dong@northstar.example" },
    { enterpriseId: SEED_IDS.ssoOrg, roles: ["enterprise_admin"], scopes: [...ADMIN_SCOPES], products: ["quorin"] },
  );

  // A second approver for campaigns (the platform refuses approving one's own).
  // Fixed dates: drawing them would shift every record the core seed draws after.
  addUser(
    {
      id: SEED_IDS.marketer,
      username: "marketer",
      displayName: "许安",
      email: "xu.an@demo.example",
      createdAt: s.ago(200 * DAY),
    },
    {
      enterpriseId: demoOrg,
      roles: ["marketing_manager"],
      scopes: [
        PRODUCT_READ_SCOPE,
        "quorin:campaign:read",
        "quorin:campaign:create",
        "quorin:campaign:manage",
        "quorin:campaign:approve",
        "quorin:receipt:read",
      ],
      products: ["quorin"],
      joinedAt: s.ago(180 * DAY),
    },
  );
  // Reads the team (directory and roles) but may not change it. Added without
  // the seed's random stream so the records seeded after it stay as they were.
  users.set(SEED_IDS.teamlead, {
    id: SEED_IDS.teamlead,
    username: "teamlead",
    displayName: "许诺",
    email: "xu.nuo@demo.example",
    phone: null,
    avatarUrl: null,
    status: "active",
    password: demoPassword,
    createdAt: s.ago(120 * DAY),
  });
  memberships.push({
    userId: SEED_IDS.teamlead,
    enterpriseId: demoOrg,
    roles: ["viewer"],
    scopes: [PRODUCT_READ_SCOPE, "quorin:code:read", "shared:team:read"],
    products: ["quorin"],
    joinedAt: s.ago(90 * DAY),
  });

  return {
    enterprises,
    users,
    memberships,
    notifications: seedNotifications(s),
    releaseTrains: seedReleaseTrains(s),
    avatars: new Map(),
  };
}
