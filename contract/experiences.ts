// Experiences (consumer landing pages built from modules), their templates
// and the monetization ad units: the experience builder and the simulator.
// The destination allowlist the builder reads lives with the integrations.
import type { ExperienceNode, ExperienceTree } from "./experience/types.ts";
import { bool, list, num, optional, record, str, type Shape } from "./shape.ts";

export type { ExperienceNode, ExperienceTree, ExperienceVariant, FormField, VisitContext } from "./experience/types.ts";

export type ExperienceStatus = "draft" | "published" | "archived";

export interface Experience {
  id: string;
  name: string;
  tree: ExperienceTree;
  status: ExperienceStatus | string;
  version: number;
  publishedAt?: string;
  updatedAt?: string;
}

/** POST /quorin/experiences and PUT /quorin/experiences/{id} */
export interface ExperienceWrite {
  name: string;
  tree: ExperienceTree;
}

/** PUT /quorin/experiences/{id}/publish */
export interface PublishResult {
  experience: Experience;
  /** Unknown modules downgraded (skipped) by the renderer. */
  warnings: number;
}

export interface ExperienceTemplate {
  id: string;
  name: string;
  category?: string;
  locale: string;
  tree: ExperienceTree;
}

/** POST /quorin/experiences/from-template */
export interface FromTemplateRequest {
  templateId: string;
  name: string;
}

/** GET /monetization/ad-units, as the service answers (the page normalises it). */
export interface AdUnitWire {
  id: string;
  name?: string;
  network?: string;
  adFormat?: string;
  ad_format?: string;
  enabled?: boolean;
}

// Modules are rendered defensively (unknown types are skipped), so only the list is checked.
const node = record<ExperienceNode>({ type: str });
const tree: Shape<ExperienceTree> = record<ExperienceTree>({ nodes: list(node) });

export const experience: Shape<Experience> = record<Experience>({
  id: str,
  name: str,
  tree,
  status: str,
  version: num,
});
export const experienceList = list(experience);
export const publishResult: Shape<PublishResult> = record<PublishResult>({ experience, warnings: num });
export const experienceTemplate: Shape<ExperienceTemplate> = record<ExperienceTemplate>({
  id: str,
  name: str,
  category: optional(str),
  locale: str,
  tree,
});
export const templateList = list(experienceTemplate);
export const adUnitWire: Shape<AdUnitWire> = record<AdUnitWire>({
  id: str,
  name: optional(str),
  network: optional(str),
  enabled: optional(bool),
});
export const adUnitList = list(adUnitWire);
