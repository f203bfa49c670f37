// Packaging hierarchy of one enterprise: codes packed into boxes, boxes into
// cases, cases onto pallets. A container is itself a code of the code store,
// so nesting is built by packing a box's code into a case.
//
// Every code has at most one parent, and a child's level is always lower than
// its parent's (a unit < box < case < pallet), which also keeps the hierarchy
// free of cycles.

import type * as Wire from "../../../../contract/packages.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { type CodeStore, StoreError, canonicalToken } from "../codes/store.ts";
import { seedPackages, type PackageSeed } from "./seed.ts";

export const PACKAGE_LEVELS = ["box", "case", "pallet"] as const;
export type PackageLevel = (typeof PACKAGE_LEVELS)[number];
export type NodeLevel = PackageLevel | "unit";

export const LEVEL_LABELS: Record<NodeLevel, string> = { unit: "单件", box: "盒", case: "箱", pallet: "托盘" };
const RANK: Record<NodeLevel, number> = { unit: 0, box: 1, case: 2, pallet: 3 };

/** Segment the container codes are drawn from. */
export const CONTAINER_SEGMENT = "PK";
/** Container codes are issued in pools of this many (one batch each). */
export const CONTAINER_POOL_SIZE = 200;
/** Largest number of children one link-batch call may carry. */
export const MAX_LINK_BATCH = 5000;

export interface PackageNode extends Wire.PackageNode {
  level: NodeLevel;
}

export interface ChildNode extends Wire.ChildNode {
  level: NodeLevel;
}

export type LinkAnswer = Wire.LinkAnswer;

interface Container {
  level: PackageLevel;
  createdAt: number;
}

export function isPackageLevel(value: unknown): value is PackageLevel {
  return typeof value === "string" && (PACKAGE_LEVELS as readonly string[]).includes(value);
}

export class PackageStore {
  private readonly containers = new Map<string, Container>();
  private readonly parentOf = new Map<string, { parent: string; linkedAt: number }>();
  private readonly childrenOf = new Map<string, Set<string>>();
  private pool: string[] = [];
  private pools = 0;

  constructor(
    private readonly codes: CodeStore,
    private readonly now: () => number = Date.now,
    private readonly random?: (size: number) => Uint8Array,
  ) {}

  levelOf(token: string): NodeLevel {
    return this.containers.get(canonicalToken(token))?.level ?? "unit";
  }

  /** Hands out a fresh container code of the level, bound to its package. */
  createContainer(level: PackageLevel): PackageNode {
    for (;;) {
      if (this.pool.length === 0) this.refillPool();
      const token = this.pool.shift()!;
      // A pooled code may have been bound or packed by hand meanwhile; skip it.
      if (!this.codes.canBind(token).ok || this.parentOf.has(token) || this.containers.has(token)) continue;
      this.codes.bind(token, { resolutionType: "group", ref: `pkg:${token}` });
      this.containers.set(token, { level, createdAt: this.now() });
      return { token, level };
    }
  }

  /**
   * Packs children into a container. The container may be any existing code;
   * the first link registers it at the given level. Children that cannot be
   * packed are reported with a reason and the others are linked.
   */
  linkBatch(parentToken: string, childTokens: string[], level: PackageLevel): LinkAnswer {
    const parent = canonicalToken(parentToken);
    if (!this.codes.hasCode(parent)) throw new StoreError(404, `容器码 ${parentToken} 不存在`);
    if (this.codes.getCode(parent).status === "void") throw new StoreError(409, "容器码已作废,不能再装箱");
    if (childTokens.length === 0) throw new StoreError(400, "childTokens 不能为空");
    if (childTokens.length > MAX_LINK_BATCH) throw new StoreError(413, `一次最多装入 ${MAX_LINK_BATCH} 个码`);
    this.registerContainer(parent, level);

    const skipped: LinkAnswer["skipped"] = [];
    const seen = new Set<string>();
    let linked = 0;
    for (const raw of childTokens) {
      const child = canonicalToken(raw);
      const skip = (reason: string) => skipped.push({ token: raw, reason });
      if (!child) {
        skip("码号为空");
        continue;
      }
      if (seen.has(child)) {
        skip("本次提交中重复");
        continue;
      }
      seen.add(child);
      if (child === parent) {
        skip("不能装自己");
        continue;
      }
      if (!this.codes.hasCode(child)) {
        skip("码不存在");
        continue;
      }
      if (this.codes.getCode(child).status === "void") {
        skip("码已作废");
        continue;
      }
      const current = this.parentOf.get(child);
      if (current?.parent === parent) {
        skip("已在此容器内");
        continue;
      }
      const childLevel = this.levelOf(child);
      if (RANK[childLevel] >= RANK[level]) {
        skip(`${LEVEL_LABELS[childLevel]}不能装进${LEVEL_LABELS[level]}`);
        continue;
      }
      if (current) {
        skip(`已装在 ${current.parent} 内,请先拆箱`);
        continue;
      }
      this.link(parent, child);
      linked++;
    }
    return { linked, skipped };
  }

  unlink(parentToken: string, childToken: string): void {
    const parent = canonicalToken(parentToken);
    const child = canonicalToken(childToken);
    if (this.parentOf.get(child)?.parent !== parent) throw new StoreError(404, `${childToken} 不在 ${parentToken} 内`);
    this.parentOf.delete(child);
    this.childrenOf.get(parent)?.delete(child);
  }

  /** Containers above the code, nearest first. */
  ancestors(token: string): PackageNode[] {
    const start = this.requireCode(token);
    const out: PackageNode[] = [];
    for (let link = this.parentOf.get(start); link; link = this.parentOf.get(link.parent)) {
      out.push({ token: link.parent, level: this.levelOf(link.parent) });
    }
    return out;
  }

  /** Codes directly inside the code, in packing order. */
  children(token: string): ChildNode[] {
    const parent = this.requireCode(token);
    return [...(this.childrenOf.get(parent) ?? [])].map((child) => ({
      token: child,
      level: this.levelOf(child),
      linkedAt: this.parentOf.get(child)!.linkedAt,
      childCount: this.childrenOf.get(child)?.size ?? 0,
    }));
  }

  private link(parent: string, child: string): void {
    this.parentOf.set(child, { parent, linkedAt: this.now() });
    let set = this.childrenOf.get(parent);
    if (!set) this.childrenOf.set(parent, (set = new Set()));
    set.add(child);
  }

  private registerContainer(token: string, level: PackageLevel): void {
    const known = this.containers.get(token);
    if (known) {
      if (known.level !== level) {
        throw new StoreError(409, `容器 ${token} 是${LEVEL_LABELS[known.level]}码,不能按${LEVEL_LABELS[level]}装`);
      }
      return;
    }
    const above = this.parentOf.get(token);
    if (above && RANK[this.levelOf(above.parent)] <= RANK[level]) {
      throw new StoreError(409, `${token} 已装在 ${above.parent} 内,不能再作${LEVEL_LABELS[level]}用`);
    }
    const inside = [...(this.childrenOf.get(token) ?? [])];
    if (inside.some((c) => RANK[this.levelOf(c)] >= RANK[level])) {
      throw new StoreError(409, `${token} 内已有不低于${LEVEL_LABELS[level]}的容器`);
    }
    this.containers.set(token, { level, createdAt: this.now() });
  }

  private refillPool(): void {
    this.pools += 1;
    const { batch } = this.codes.issue(
      {
        segmentPrefix: CONTAINER_SEGMENT,
        segmentName: "包装容器码",
        count: CONTAINER_POOL_SIZE,
        idempotencyKey: `package-pool-${this.pools}-${canonicalToken(Math.random().toString(36).slice(2))}`,
        label: "包装容器码池",
      },
      this.random,
    );
    this.pool = this.codes.batchTokens(batch.batchId);
  }

  private requireCode(token: string): string {
    const t = canonicalToken(token);
    if (!this.codes.hasCode(t)) throw new StoreError(404, `码 ${token} 不存在`);
    return t;
  }
}

/** Each enterprise's packing hierarchy, over its code platform's codes. */
export const packaging = enterpriseState<PackageStore, PackageSeed>("packages", {
  empty: (ctx, orgId) => new PackageStore(codePlatform.of(ctx, orgId).codes, ctx.now),
  seed: (s, ctx) => seedPackages(s, ctx),
  after: [codePlatform],
});
