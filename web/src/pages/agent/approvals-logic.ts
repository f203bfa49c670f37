// Pure rules of the approval queue: labels, what an item will do, chips.
import type { ChipColor } from "../../kit";

const TOOL_LABELS: Record<string, string> = {
  quorin_issue_codes: "发码",
  quorin_bind_token: "绑定码",
  quorin_void_code: "作废码",
  quorin_query_code: "查码",
  quorin_create_campaign: "创建活动",
  quorin_tag_profile: "画像打标",
};

const ARG_LABELS: Record<string, string> = {
  count: "数量",
  quantity: "数量",
  token: "码(token)",
  tokens: "码(token)",
  itemId: "商品",
  item_id: "商品",
  productId: "商品",
  sku: "SKU",
  skuId: "SKU",
  groupId: "码组",
  batchId: "批次",
  prefix: "号段",
  url: "目标链接",
  targetUrl: "目标链接",
  enterpriseId: "租户",
  campaignId: "活动",
  profileId: "画像",
  reason: "原因",
  note: "备注",
  name: "名称",
  status: "状态",
};

export const toolLabel = (tool: string) => TOOL_LABELS[tool] ?? tool;
export const argLabel = (key: string) => ARG_LABELS[key] ?? key;

/** An argument's value as shown: objects as JSON. */
export function argValue(v: unknown): string {
  if (v !== null && typeof v === "object") return JSON.stringify(v);
  return String(v);
}

const shown = (v: unknown) => (v === undefined || v === null || v === "" ? "?" : argValue(v));
const first = (args: Record<string, unknown>, keys: string[]) =>
  keys.map((k) => args[k]).find((v) => v !== undefined && v !== null && v !== "");

/** The sentence of what an item will do. */
export function sentence(tool: string, args: Record<string, unknown>): string {
  switch (tool) {
    case "quorin_issue_codes": {
      const count = args.count ?? args.quantity;
      const prefix = args.prefix;
      return `将发码 ${shown(count)} 个${prefix !== undefined && prefix !== null && prefix !== "" ? `(号段 ${argValue(prefix)})` : ""}`;
    }
    case "quorin_bind_token":
      return `将把码 ${shown(args.token)} 绑定到 ${shown(first(args, ["itemId", "item_id", "productId", "sku", "skuId", "url", "targetUrl"]))}`;
    case "quorin_void_code":
      return `将作废码 ${shown(args.token ?? args.tokens)}`;
    case "quorin_create_campaign":
      return `将创建活动「${shown(args.name)}」`;
    case "quorin_tag_profile":
      return `将给画像 ${shown(args.profileId)} 打标`;
    default:
      return `将执行「${toolLabel(tool)}」`;
  }
}

const STATUS: Record<string, { label: string; color: ChipColor }> = {
  pending: { label: "待审批", color: "warning" },
  approved: { label: "已通过", color: "success" },
  done: { label: "已执行", color: "success" },
  executed: { label: "已执行", color: "success" },
  rejected: { label: "已驳回", color: "danger" },
};

export function statusChip(status: string): { label: string; color: ChipColor } {
  return STATUS[status] ?? { label: status, color: "default" };
}

/** A description cut to one line: the full text goes in a tooltip past 28 characters. */
export const DESCRIPTION_TOOLTIP_LENGTH = 28;
