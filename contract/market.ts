// The assistant's agent market: skill store, agent store, connectors and job
// templates. Shared by the assistant's market views and the simulator.
import { any, bool, list, num, optional, record, str, type Shape } from "./shape.ts";

export interface SkillListing {
  slug: string;
  title: string;
  briefIntro?: string;
  coverUrl?: string;
  installCount?: number;
  granted?: boolean;
}
export interface SkillDetail extends SkillListing {
  developer?: string;
  applicableScenarios?: string[];
}
export interface InstallAnswer {
  status?: string;
}
export interface AgentListing {
  id: string;
  title: string;
  shortDesc?: string;
  category?: string;
  installed?: boolean;
  agentTemplateSnapshot?: {
    iconUrl?: string;
    coreFeatures?: unknown[];
    onboardingJson?: { items?: { title?: string; content?: string; isScheduled?: boolean }[] };
  };
}
export interface ConnectorListing {
  platformId: string;
  name: string;
  description?: string;
  iconUrl?: string;
  categories?: string[];
}
export interface ConnectorDetail extends ConnectorListing {
  capabilityDetail?: { name: string; desc?: string }[];
  examplePrompts?: string[];
  skillSlug?: string;
}
export interface CronTemplate {
  id: string;
  title: string;
  description?: string;
  cronExpr: string;
  payloadMessage: string;
}

/** GET /market/openclaw/store/skills/{slug}/manifest: the package the desktop installs. */
export interface SkillManifest {
  slug: string;
  version: string;
  url: string;
  sha256: string;
  size: number;
}

const skillFields = {
  slug: str,
  title: str,
  briefIntro: optional(str),
  coverUrl: optional(str),
  installCount: optional(num),
  granted: optional(bool),
};
export const skillListing: Shape<SkillListing> = record<SkillListing>(skillFields);
export const skillPage = record<{ items: SkillListing[] }>({ items: list(skillListing) });
export const skillDetail: Shape<SkillDetail> = record<SkillDetail>({
  ...skillFields,
  developer: optional(str),
  applicableScenarios: optional(list(str)),
});
export const categoryList = list(str);
export const agentListing: Shape<AgentListing> = record<AgentListing>({
  id: str,
  title: str,
  shortDesc: optional(str),
  category: optional(str),
  installed: optional(bool),
  agentTemplateSnapshot: optional(any) as Shape<AgentListing["agentTemplateSnapshot"]>,
});
export const agentList = list(agentListing);
const connectorFields = {
  platformId: str,
  name: str,
  description: optional(str),
  iconUrl: optional(str),
  categories: optional(list(str)),
};
export const connectorPage = record<{ items: ConnectorListing[] }>({
  items: list(record<ConnectorListing>(connectorFields)),
});
export const connectorDetail: Shape<ConnectorDetail> = record<ConnectorDetail>({
  ...connectorFields,
  capabilityDetail: optional(list(record<{ name: string; desc?: string }>({ name: str, desc: optional(str) }))),
  examplePrompts: optional(list(str)),
  skillSlug: optional(str),
});
export const cronTemplatePage = record<{ items: CronTemplate[] }>({
  items: list(
    record<CronTemplate>({
      id: str,
      title: str,
      description: optional(str),
      cronExpr: str,
      payloadMessage: str,
    }),
  ),
});
