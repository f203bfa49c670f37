// Packaging hierarchy (container codes, packing, unpacking, the codes above
// and inside a code): the serialization page and the simulator.
import { either, list, num, record, str, type Shape } from "./shape.ts";

export const PACKAGE_LEVELS = ["box", "case", "pallet"] as const;
export type PackageLevel = (typeof PACKAGE_LEVELS)[number];
/** A code that is no container is a unit. */
export type NodeLevel = PackageLevel | "unit";

/** A code in the hierarchy (ancestors, a new container). */
export interface PackageNode {
  token: string;
  level: NodeLevel;
}

/** A code directly inside a container. */
export interface ChildNode extends PackageNode {
  linkedAt: number;
  /** Codes directly inside this one. */
  childCount: number;
}

/** POST /quorin/packages/container */
export interface ContainerRequest {
  level: PackageLevel;
}

/** POST /quorin/packages/link-batch; `level` is the container's level. */
export interface LinkRequest {
  parentToken: string;
  childTokens: string[];
  level: PackageLevel;
}

export interface LinkSkip {
  token: string;
  reason: string;
}

export interface LinkAnswer {
  linked: number;
  /** Codes not packed, each with the platform's reason. */
  skipped: LinkSkip[];
}

/** POST /quorin/packages/unlink */
export interface UnlinkRequest {
  parentToken: string;
  childToken: string;
}

export const containerAnswer: Shape<PackageNode> = record<PackageNode>({ token: str });

export const linkAnswer: Shape<LinkAnswer> = record<LinkAnswer>({
  linked: num,
  skipped: list(record<LinkSkip>({ token: str, reason: str })),
});

/** Ancestors and children: records of codes; plain codes are read too. */
export const nodeList: Shape<Array<string | { token: string }>> = list(
  either(str, record<{ token: string }>({ token: str })),
);
