// The shared product catalogue (products and their SKUs) and the serialised
// items registered under a SKU, for one enterprise. Items are created by the
// serial import, which binds each item's code through the `CodeStore`.

import type * as Wire from "../../../../contract/products.ts";
import type { ImportAnswer, SerialItem as WireSerialItem } from "../../../../contract/serialization.ts";
import { type CodeStore, type IdSource, StoreError, canonicalToken, randomId } from "../codes/store.ts";

export interface Sku extends Wire.Sku {
  id: string;
  skuCode: string;
  skuName: string;
  productId: string;
  productName: string;
  createdAt: number;
}

export interface Product extends Wire.Product {
  id: string;
  title: string;
  productCode: string;
  status: "active" | "deleted";
  createdAt: number;
  updatedAt: number;
}

export interface SerialItem extends WireSerialItem {
  id: string;
  skuId: string;
  serial: string;
  lot?: string;
  mfgDate?: string;
  boundToken?: string;
  createdAt: number;
}

export interface ImportRow {
  token?: unknown;
  serial?: unknown;
  lot?: unknown;
  mfgDate?: unknown;
}

export type { ImportAnswer } from "../../../../contract/serialization.ts";

export const MAX_IMPORT_ROWS = 100_000;

const text = (v: unknown) => (typeof v === "string" ? v.trim() : typeof v === "number" ? String(v) : "");

function isCalendarDate(value: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(value)) return false;
  const d = new Date(`${value}T00:00:00Z`);
  return !Number.isNaN(d.getTime()) && d.toISOString().slice(0, 10) === value;
}

export class CatalogStore {
  private readonly products = new Map<string, Product>();
  private readonly skus = new Map<string, Sku>();
  private readonly items = new Map<string, SerialItem[]>(); // by SKU id
  private seq = 0;

  constructor(
    private readonly codes: CodeStore,
    private readonly now: () => number = Date.now,
    private readonly newId: IdSource = randomId,
  ) {}

  // ---- products ----------------------------------------------------------

  listProducts(): Wire.ProductDetail[] {
    return [...this.products.values()]
      .filter((p) => p.status !== "deleted")
      .sort((a, b) => b.createdAt - a.createdAt)
      .map((p) => this.productDetail(p.id));
  }

  productDetail(id: string): Wire.ProductDetail {
    const p = this.requireProduct(id);
    return { ...p, skus: this.skusOf(p.id) };
  }

  createProduct(title: string): Product {
    const name = title.trim();
    if (!name) throw new StoreError(400, "商品名不能为空");
    if (name.length > 200) throw new StoreError(400, "商品名超过 200 个字符");
    const at = this.now();
    this.seq += 1;
    const product: Product = {
      id: this.newId("prd"),
      title: name,
      productCode: `P${String(this.seq).padStart(5, "0")}`,
      status: "active",
      createdAt: at,
      updatedAt: at,
    };
    this.products.set(product.id, product);
    return { ...product };
  }

  renameProduct(id: string, title: string): Product {
    const p = this.requireProduct(id);
    const name = title.trim();
    if (!name) throw new StoreError(400, "商品名不能为空");
    p.title = name;
    p.updatedAt = this.now();
    for (const sku of this.skus.values()) if (sku.productId === id) sku.productName = name;
    return { ...p };
  }

  /** Soft delete: the product and its SKUs leave the lists; coded items stay. */
  deleteProduct(id: string): void {
    const p = this.requireProduct(id);
    p.status = "deleted";
    p.updatedAt = this.now();
  }

  createSku(productId: string, fields: { skuCode?: string; skuName?: string }): Sku {
    const p = this.requireProduct(productId);
    const skuCode = fields.skuCode?.trim();
    if (!skuCode) throw new StoreError(400, "skuCode 不能为空");
    if (skuCode.length > 64) throw new StoreError(400, "skuCode 超过 64 个字符");
    for (const s of this.skus.values()) {
      if (s.skuCode === skuCode && this.products.get(s.productId)?.status !== "deleted") {
        throw new StoreError(409, `SKU 编码 ${skuCode} 已存在`);
      }
    }
    const sku: Sku = {
      id: this.newId("sku"),
      skuCode,
      skuName: fields.skuName?.trim() || p.title,
      productId: p.id,
      productName: p.title,
      createdAt: this.now(),
    };
    this.skus.set(sku.id, sku);
    return { ...sku };
  }

  listSkus(): Sku[] {
    return [...this.skus.values()]
      .filter((s) => this.products.get(s.productId)?.status === "active")
      .sort((a, b) => b.createdAt - a.createdAt)
      .map((s) => ({ ...s }));
  }

  getSku(id: string): Sku | undefined {
    const s = this.skus.get(id);
    return s && this.products.get(s.productId)?.status === "active" ? { ...s } : undefined;
  }

  // ---- serialised items ----------------------------------------------------

  itemsOf(skuId: string): SerialItem[] {
    if (!this.getSku(skuId)) throw new StoreError(404, `SKU ${skuId} 不存在`);
    return (this.items.get(skuId) ?? [])
      .map((item) => {
        const status =
          item.boundToken && this.codes.hasCode(item.boundToken)
            ? this.codes.getCode(item.boundToken).status
            : undefined;
        return { ...item, ...(status ? { boundStatus: status } : {}) };
      })
      .sort((a, b) => b.createdAt - a.createdAt);
  }

  /** Every serialised item with a bound code, across SKUs (for trace look-ups). */
  tokensOfSku(skuId: string): string[] {
    return (this.items.get(skuId) ?? []).flatMap((i) => (i.boundToken ? [i.boundToken] : []));
  }

  /**
   * Checks (dry run) or performs the binding of code ↔ serial rows for one SKU.
   * A row is refused for a missing field, an unknown or already bound code, a
   * serial the SKU already has, a duplicate inside the file or a bad date; the
   * other rows are bound (or counted as bindable).
   */
  importRows(skuId: string, rows: ImportRow[], dryRun: boolean): ImportAnswer {
    const sku = this.getSku(skuId);
    if (!sku) throw new StoreError(404, `SKU ${skuId} 不存在`);
    if (!Array.isArray(rows) || rows.length === 0) throw new StoreError(400, "rows 不能为空");
    if (rows.length > MAX_IMPORT_ROWS) throw new StoreError(413, `一次最多导入 ${MAX_IMPORT_ROWS} 行`);
    const existingSerials = new Set((this.items.get(skuId) ?? []).map((i) => i.serial));
    const seenTokens = new Set<string>();
    const seenSerials = new Set<string>();
    const errors: ImportAnswer["errors"] = [];
    const accepted: { token: string; serial: string; lot?: string; mfgDate?: string }[] = [];
    rows.forEach((raw, index) => {
      const row = (raw && typeof raw === "object" ? raw : {}) as ImportRow;
      const token = canonicalToken(text(row.token));
      const serial = text(row.serial);
      const lot = text(row.lot);
      const mfgDate = text(row.mfgDate);
      const refuse = (reason: string) => errors.push({ row: index + 1, token, serial, reason });
      if (!token) return refuse("缺少码号");
      if (!serial) return refuse("缺少序列号");
      if (seenTokens.has(token)) return refuse("码号在文件中重复");
      if (seenSerials.has(serial)) return refuse("序列号在文件中重复");
      seenTokens.add(token);
      seenSerials.add(serial);
      if (existingSerials.has(serial)) return refuse("该商品已有此序列号");
      if (mfgDate && !isCalendarDate(mfgDate)) return refuse("生产日期格式应为 YYYY-MM-DD");
      const check = this.codes.canBind(token);
      if (!check.ok) return refuse(check.reason);
      accepted.push({ token, serial, ...(lot ? { lot } : {}), ...(mfgDate ? { mfgDate } : {}) });
    });
    if (!dryRun) {
      const list = this.items.get(skuId) ?? [];
      for (const row of accepted) {
        const item: SerialItem = {
          id: this.newId("itm"),
          skuId,
          serial: row.serial,
          ...(row.lot ? { lot: row.lot } : {}),
          ...(row.mfgDate ? { mfgDate: row.mfgDate } : {}),
          boundToken: row.token,
          createdAt: this.now(),
        };
        this.codes.bindForImport(row.token, { resolutionType: "item", targetRef: item.id });
        list.push(item);
      }
      this.items.set(skuId, list);
    }
    return { dryRun, bound: accepted.length, errors };
  }

  private skusOf(productId: string): Sku[] {
    return [...this.skus.values()].filter((s) => s.productId === productId).map((s) => ({ ...s }));
  }

  private requireProduct(id: string): Product {
    const p = this.products.get(id);
    if (!p || p.status === "deleted") throw new StoreError(404, `商品 ${id} 不存在`);
    return p;
  }
}
