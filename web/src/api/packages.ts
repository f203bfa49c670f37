// Packaging hierarchy: container codes, packing, unpacking, and the codes
// above and inside a code.
import { getJson, path, postJson } from "./endpoint";

export type PackageLevel = "box" | "case" | "pallet";

/** A code in the hierarchy; `level` is "unit" for a code that is not a container. */
export interface PackageNode {
  token: string;
  level?: string;
  childCount?: number;
  linkedAt?: number | string;
}

export interface LinkAnswer {
  linked: number;
  skipped: { token: string; reason: string }[];
}

/** The platform may answer plain codes or records of them; the console reads both. */
function nodes(answer: unknown): PackageNode[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((item): PackageNode[] => {
    if (typeof item === "string") return [{ token: item }];
    if (item && typeof item === "object" && typeof (item as PackageNode).token === "string")
      return [item as PackageNode];
    return [];
  });
}

/** POST /quorin/packages/container: a new container code of the level. */
export const createContainer = (level: PackageLevel) =>
  postJson<{ token: string }>("/quorin/packages/container", { level });

/** POST /quorin/packages/link-batch; `level` is the container's level. */
export async function linkBatch(parentToken: string, childTokens: string[], level: PackageLevel): Promise<LinkAnswer> {
  const answer = await postJson<Partial<LinkAnswer>>("/quorin/packages/link-batch", {
    parentToken,
    childTokens,
    level,
  });
  return { linked: answer?.linked ?? 0, skipped: Array.isArray(answer?.skipped) ? answer.skipped : [] };
}

/** POST /quorin/packages/unlink */
export const unlinkPackage = (parentToken: string, childToken: string) =>
  postJson<unknown>("/quorin/packages/unlink", { parentToken, childToken });

/** GET /quorin/packages/{token}/ancestors: containers above the code, nearest first. */
export const listAncestors = async (token: string, signal?: AbortSignal) =>
  nodes(await getJson<unknown>(path`/quorin/packages/${token}/ancestors`, { signal }));

/** GET /quorin/packages/{token}/children: codes directly inside it. */
export const listChildren = async (token: string, signal?: AbortSignal) =>
  nodes(await getJson<unknown>(path`/quorin/packages/${token}/children`, { signal }));
