// Plain rules of the runtime views: the configuration form read from the
// runtime's schema (sections of typed fields), and the usage cross-check
// line; plus the shapes the views read from the gateway.
export interface ExecApproval {
  id: string;
  command: string;
  agentId?: string;
  createdAt?: number;
}

export interface PluginApproval {
  id: string;
  tool: string;
  args?: Record<string, unknown>;
  createdAt?: number;
}

export interface UsageSession {
  key: string;
  label?: string;
  messageCount?: number;
  tokens?: number;
  costUsd?: number;
  updatedAt?: number;
}

export interface UsagePoint {
  ts: number;
  tokens: number;
}

export interface UsageLog {
  ts: number;
  sessionKey: string;
  runId: string;
  model?: string;
  inputTokens?: number;
  outputTokens?: number;
  tools?: string[];
  status?: string;
}

export interface ConfigField {
  /** Section and field name. */
  path: [string, string];
  title: string;
  kind: "boolean" | "enum" | "number" | "text";
  options: string[];
  minimum?: number;
  maximum?: number;
}

export interface ConfigSection {
  name: string;
  title: string;
  fields: ConfigField[];
}

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj | null => (v && typeof v === "object" && !Array.isArray(v) ? (v as Obj) : null);

/** The form of a configuration schema: its object sections and their typed fields (others are left as they are). */
export function configFields(schema: unknown): ConfigSection[] {
  const props = obj(obj(schema)?.properties);
  if (!props) return [];
  return Object.entries(props).flatMap(([name, raw]): ConfigSection[] => {
    const section = obj(raw);
    const fieldsRaw = obj(section?.properties);
    if (!section || section.type !== "object" || !fieldsRaw) return [];
    const fields = Object.entries(fieldsRaw).flatMap(([field, f]): ConfigField[] => {
      const s = obj(f);
      if (!s) return [];
      const title = typeof s.title === "string" && s.title ? s.title : field;
      const base = { path: [name, field] as [string, string], title, options: [] as string[] };
      if (Array.isArray(s.enum)) return [{ ...base, kind: "enum", options: s.enum.map(String) }];
      if (s.type === "boolean") return [{ ...base, kind: "boolean" }];
      if (s.type === "integer" || s.type === "number")
        return [
          {
            ...base,
            kind: "number",
            ...(typeof s.minimum === "number" ? { minimum: s.minimum } : {}),
            ...(typeof s.maximum === "number" ? { maximum: s.maximum } : {}),
          },
        ];
      if (s.type === "string") return [{ ...base, kind: "text" }];
      return [];
    });
    return fields.length ? [{ name, title: typeof section.title === "string" ? section.title : name, fields }] : [];
  });
}

/** The cross-check of the gateway's token count against the platform's. */
export function crossCheckText(check: unknown): string {
  const c = obj(check);
  if (!c) return "未核对";
  if (typeof c.error === "string") return `核对失败: ${c.error.slice(0, 100)}`;
  if (c.matches === true) return "与平台账本核对一致";
  return `与平台账本不一致: 网关 ${String(c.gatewayTokens ?? "?")} / 平台 ${String(c.platformTokens ?? "?")} tokens`;
}
