// Packaging hierarchy: container codes, packing, unpacking, and the codes
// above and inside a code.
import { queryOptions } from "@tanstack/react-query";
import {
  PACKAGE_LEVELS,
  containerAnswer,
  linkAnswer,
  nodeList,
  type ChildNode,
  type ContainerRequest,
  type LinkAnswer,
  type LinkRequest,
  type LinkSkip,
  type NodeLevel,
  type PackageLevel,
  type PackageNode,
  type UnlinkRequest,
} from "@contract/packages.ts";
import { familyKeys } from "./query";
import { getJson, path, postJson } from "./endpoint";

export { PACKAGE_LEVELS };
export type {
  ChildNode,
  ContainerRequest,
  LinkAnswer,
  LinkRequest,
  LinkSkip,
  NodeLevel,
  PackageLevel,
  PackageNode,
  UnlinkRequest,
};

/** A code as the hierarchy views read it (the platform may answer plain codes). */
export type HierarchyNode = { token: string } & Partial<ChildNode>;

function nodes(answer: Array<string | { token: string }>): HierarchyNode[] {
  return answer.map((item) => (typeof item === "string" ? { token: item } : item));
}

/** POST /quorin/packages/container: a new container code of the level. */
export const createContainer = (level: PackageLevel) =>
  postJson("/quorin/packages/container", { level } satisfies ContainerRequest, { shape: containerAnswer });

/** POST /quorin/packages/link-batch; `level` is the container's level. */
export const linkBatch = (parentToken: string, childTokens: string[], level: PackageLevel) =>
  postJson("/quorin/packages/link-batch", { parentToken, childTokens, level } satisfies LinkRequest, {
    shape: linkAnswer,
  });

/** POST /quorin/packages/unlink */
export const unlinkPackage = (parentToken: string, childToken: string) =>
  postJson<unknown>("/quorin/packages/unlink", { parentToken, childToken } satisfies UnlinkRequest);

/** GET /quorin/packages/{token}/ancestors: containers above the code, nearest first. */
export const listAncestors = async (token: string, signal?: AbortSignal) =>
  nodes(await getJson(path`/quorin/packages/${token}/ancestors`, { signal, shape: nodeList }));

/** GET /quorin/packages/{token}/children: codes directly inside it. */
export const listChildren = async (token: string, signal?: AbortSignal) =>
  nodes(await getJson(path`/quorin/packages/${token}/children`, { signal, shape: nodeList }));

/** A code with the containers above it (nearest first) and the codes directly inside it. */
export interface Hierarchy {
  token: string;
  ancestors: HierarchyNode[];
  children: HierarchyNode[];
}

/** Ancestors and children of a code, asked for together. */
export async function getHierarchy(token: string, signal?: AbortSignal): Promise<Hierarchy> {
  const [ancestors, children] = await Promise.all([listAncestors(token, signal), listChildren(token, signal)]);
  return { token, ancestors, children };
}

export const packageKeys = {
  ...familyKeys("packages"),
  hierarchy: (token: string) => ["packages", "hierarchy", token] as const,
  children: (token: string) => ["packages", "children", token] as const,
};

export const packageQueries = {
  hierarchy: (token: string) =>
    queryOptions({ queryKey: packageKeys.hierarchy(token), queryFn: ({ signal }) => getHierarchy(token, signal) }),
  children: (token: string) =>
    queryOptions({ queryKey: packageKeys.children(token), queryFn: ({ signal }) => listChildren(token, signal) }),
};
