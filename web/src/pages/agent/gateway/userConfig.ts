// The user's configuration as the gateway reports it, loaded whenever the
// client becomes open, and the default model rule.
import type { GatewayClient } from "./client";
import { decodeEndpointToken } from "./token";

export interface AgentInfo {
  id: string;
  name?: string;
  [key: string]: unknown;
}

export interface ModelInfo {
  id: string;
  displayName?: string;
  provider?: string;
  defaultForRoles?: string[];
}

export interface SkillInfo {
  id: string;
  name: string;
  enabled: boolean;
}

export interface UserConfig {
  agents: AgentInfo[];
  models: ModelInfo[];
  skills: SkillInfo[];
  souls: never[];
  scopes: string[];
  roles: string[];
  loaded: boolean;
}

export const EMPTY_USER_CONFIG: UserConfig = {
  agents: [],
  models: [],
  skills: [],
  souls: [],
  scopes: [],
  roles: [],
  loaded: false,
};

const listOf = (reply: unknown, key: string): unknown[] => {
  const v = reply && typeof reply === "object" ? (reply as Record<string, unknown>)[key] : undefined;
  return Array.isArray(v) ? v : [];
};

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null;

/** Skills the user may invoke: not blocked by an agent filter or allowlist, and user-invocable. */
export function invocableSkills(raw: unknown[]): SkillInfo[] {
  return raw.filter(isRecord).flatMap((s) => {
    if (s.blockedByAgentFilter || s.blockedByAllowlist || !s.userInvocable) return [];
    return [
      { id: String(s.skillKey ?? ""), name: String(s.name ?? s.skillKey ?? ""), enabled: !s.disabled && !!s.eligible },
    ];
  });
}

/** agents.list, models.list and skills.status in parallel; each failure gives an empty list. */
export async function loadUserConfig(client: GatewayClient, endpointToken: string): Promise<UserConfig> {
  const safe = (method: string) => client.call(method, {}).catch(() => undefined);
  const [agents, models, skills] = await Promise.all([safe("agents.list"), safe("models.list"), safe("skills.status")]);
  const rights = decodeEndpointToken(endpointToken);
  return {
    agents: listOf(agents, "agents").filter((a): a is AgentInfo => isRecord(a) && typeof a.id === "string"),
    models: listOf(models, "models").filter((m): m is ModelInfo => isRecord(m) && typeof m.id === "string"),
    skills: invocableSkills(listOf(skills, "skills")),
    souls: [],
    scopes: rights.scopes,
    roles: rights.roles,
    loaded: true,
  };
}

/** The first model meant for one of the user's roles, else the first model; none without models. */
export function defaultModel(models: readonly ModelInfo[], roles: readonly string[]): ModelInfo | undefined {
  return models.find((m) => (m.defaultForRoles ?? []).some((r) => roles.includes(r))) ?? models[0];
}
