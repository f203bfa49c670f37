// Display rules of the traceability centre.
import { formatValue, isPlainObject } from "../../kit/format";

/**
 * What a node shows under its stage: the note when it is non-empty text, else
 * the rest of its data in the generic form, else nothing.
 */
export function nodeText(data: unknown): string | undefined {
  if (!isPlainObject(data)) return undefined;
  const note = data.note;
  if (typeof note === "string" && note.trim() !== "") return note;
  const rest = Object.fromEntries(Object.entries(data).filter(([k]) => k !== "note"));
  return Object.keys(rest).length > 0 ? formatValue(rest) : undefined;
}

const SKU_FIELD_LABELS: Record<string, string> = {
  origin: "产地",
  material: "材质",
  materials: "材质",
  manufacturer: "生产商",
  factory: "工厂",
  supplier: "供应商",
  brand: "品牌",
  model: "型号",
  category: "品类",
  spec: "规格",
  specification: "规格",
  weight: "重量",
  size: "尺寸",
  color: "颜色",
  shippedFrom: "发货地",
  ingredients: "成分",
  formula: "配方",
  productionDate: "生产日期",
  mfgDate: "生产日期",
  batch: "批次",
  lot: "批号",
  shelfLife: "保质期",
  warranty: "质保",
  certification: "认证",
  certifications: "认证",
  certificate: "证书",
  qcReport: "质检报告",
  qc: "质检",
  standard: "执行标准",
  countryOfOrigin: "原产国",
};

export function skuFieldLabel(field: string): string {
  return Object.prototype.hasOwnProperty.call(SKU_FIELD_LABELS, field) ? SKU_FIELD_LABELS[field]! : field;
}

export interface SkuTraceRow {
  field: string;
  label: string;
  value: string;
}

/** Rows of the SKU table in the answer's order; none for an empty or missing answer. */
export function skuTraceRows(answer: Record<string, unknown> | null | undefined): SkuTraceRow[] {
  if (!answer) return [];
  return Object.entries(answer).map(([field, value]) => ({
    field,
    label: skuFieldLabel(field),
    value: formatValue(value),
  }));
}
