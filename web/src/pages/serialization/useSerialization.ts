// Queries and actions of the serialization page: the product registry, packing
// by scanning and the hierarchy view.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import {
  createContainer,
  linkBatch,
  packageKeys,
  packageQueries,
  unlinkPackage,
  type PackageLevel,
} from "../../api/packages";
import {
  createDefaultSku,
  createProduct,
  deleteProduct,
  productKeys,
  productQueries,
  renameProduct,
  type Product,
} from "../../api/products";
import { serialQueries } from "../../api/serialization";
import { errorText, useAction } from "../../kit";
import { defaultSkuCode, finishMessage, levelLabel, shortCode } from "./packing";

export const useProducts = () => useQuery(productQueries.list());

/** The opened product (none: nothing is asked). */
export const useProductDetail = (id: string) => useQuery({ ...productQueries.detail(id), enabled: id !== "" });

export const useSkuItems = (skuId: string) => useQuery({ ...serialQueries.items(skuId), enabled: skuId !== "" });

/** A product whose default SKU could not be created: the user retries or removes it. */
export interface Orphan {
  product: Product;
  name: string;
  error: string;
}

/** The registry's writes; one action, so one busy flag and one alert cover them all. */
export type RegistryOp =
  | { kind: "create"; name: string }
  | { kind: "retrySku"; product: Product; name: string }
  | { kind: "rename"; product: Product; title: string }
  | { kind: "delete"; product: Product };

export interface RegistryOutcome {
  /** Set when the product exists but its default SKU was refused. */
  orphan?: Orphan;
}

async function withDefaultSku(product: Product, name: string): Promise<RegistryOutcome> {
  try {
    await createDefaultSku(product.id, { skuName: name, skuCode: defaultSkuCode(name) });
    return {};
  } catch (e) {
    // The product stays: the user retries its SKU or removes it.
    return { orphan: { product, name, error: errorText(e) } };
  }
}

async function runRegistry(op: RegistryOp): Promise<RegistryOutcome> {
  switch (op.kind) {
    case "create":
      return withDefaultSku(await createProduct(op.name), op.name);
    case "retrySku":
      return withDefaultSku(op.product, op.name);
    case "rename":
      await renameProduct(op.product.id, op.title);
      return {};
    case "delete":
      await deleteProduct(op.product.id);
      return {};
  }
}

function registryText(outcome: RegistryOutcome, op: RegistryOp): string | undefined {
  if (outcome.orphan) return undefined;
  switch (op.kind) {
    case "create":
    case "retrySku":
      return `商品「${op.name}」已建(公司商品库,supply 也可见)。`;
    case "rename":
      return "已改名。";
    case "delete":
      return `已删除「${op.product.title}」。`;
  }
}

export function useRegistry(onDone: (outcome: RegistryOutcome, op: RegistryOp) => void) {
  return useAction({
    run: runRegistry,
    invalidates: [productKeys.all],
    success: registryText,
    onSuccess: onDone,
  });
}

export function useCreateContainer() {
  return useAction({
    run: (level: PackageLevel) => createContainer(level),
    success: ({ token }, level) => `已新建${levelLabel(level)}码 ${shortCode(token)},可打印贴箱;现在扫子码装入。`,
  });
}

export function useFinishPack() {
  return useAction({
    run: (v: { container: string; level: PackageLevel; tokens: string[] }) => linkBatch(v.container, v.tokens, v.level),
    invalidates: [packageKeys.all],
    success: finishMessage,
  });
}

/**
 * The hierarchy around a code (none: nothing is asked). While another code
 * is read the last view stays; the view names the code it belongs to.
 */
export const useHierarchy = (token: string) =>
  useQuery({ ...packageQueries.hierarchy(token), enabled: token !== "", placeholderData: keepPreviousData });

/** Children of a node, read the first time it is expanded. */
export const useChildren = (token: string, expanded: boolean) =>
  useQuery({ ...packageQueries.children(token), enabled: expanded });

export function useUnlink(onDone: () => void) {
  return useAction({
    run: ({ parent, child }: { parent: string; child: string }) => unlinkPackage(parent, child),
    invalidates: [packageKeys.all],
    success: (_r, { parent, child }) => `已把 ${shortCode(child)} 从 ${shortCode(parent)} 移出。`,
    onSuccess: onDone,
  });
}
