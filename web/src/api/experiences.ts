// Experiences (consumer landing pages), their templates and the monetization
// ad units: the experience builder (it reads the allowlist from ./allowlist).
import { queryOptions } from "@tanstack/react-query";
import {
  adUnitList,
  experience,
  experienceList,
  publishResult,
  templateList,
  type AdUnitWire,
  type Experience,
  type ExperienceTemplate,
  type ExperienceTree,
  type PublishResult,
} from "@contract/experiences.ts";
import { callJson, getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type { Experience, ExperienceTemplate, ExperienceTree, PublishResult };

/** An ad unit as the page uses it (the service's fields normalised). */
export interface AdUnit {
  id: string;
  name: string;
  network: string;
  adFormat: string;
  enabled: boolean;
}

export function normaliseAdUnit(u: AdUnitWire): AdUnit {
  return {
    id: String(u.id),
    name: u.name || String(u.id),
    network: u.network ?? "",
    adFormat: u.adFormat ?? u.ad_format ?? "",
    enabled: u.enabled === true,
  };
}

/** GET /quorin/experiences */
export const listExperiences = (signal?: AbortSignal) =>
  getJson("/quorin/experiences", { signal, shape: experienceList });

/** POST /quorin/experiences */
export const createExperience = (name: string, tree: ExperienceTree) =>
  postJson("/quorin/experiences", { name, tree }, { shape: experience });

/** PUT /quorin/experiences/{id}: the whole tree, so variants and translations are kept. */
export const saveExperience = (id: string, name: string, tree: ExperienceTree) =>
  putJson(path`/quorin/experiences/${id}`, { name, tree }, { shape: experience });

/** PUT /quorin/experiences/{id}/publish (no body) */
export const publishExperience = (id: string) =>
  callJson<PublishResult>("PUT", path`/quorin/experiences/${id}/publish`, { shape: publishResult });

/** PUT /quorin/experiences/{id}/archive (no body) */
export const archiveExperience = (id: string) =>
  callJson<Experience>("PUT", path`/quorin/experiences/${id}/archive`, { shape: experience });

/** GET /quorin/experiences/templates */
export const listTemplates = (signal?: AbortSignal) =>
  getJson("/quorin/experiences/templates", { signal, shape: templateList });

/** POST /quorin/experiences/from-template */
export const createFromTemplate = (templateId: string, name: string) =>
  postJson("/quorin/experiences/from-template", { templateId, name }, { shape: experience });

/** GET /monetization/ad-units, normalised. */
export const listAdUnits = async (signal?: AbortSignal) =>
  (await getJson("/monetization/ad-units", { signal, shape: adUnitList })).map(normaliseAdUnit);

export const experienceKeys = {
  ...familyKeys("experiences"),
  list: () => ["experiences", "list"] as const,
  templates: () => ["experiences", "templates"] as const,
};
export const adUnitKeys = { ...familyKeys("ad-units"), list: () => ["ad-units", "list"] as const };

export const experienceQueries = {
  list: () => queryOptions({ queryKey: experienceKeys.list(), queryFn: ({ signal }) => listExperiences(signal) }),
  templates: () =>
    queryOptions({ queryKey: experienceKeys.templates(), queryFn: ({ signal }) => listTemplates(signal) }),
  adUnits: () => queryOptions({ queryKey: adUnitKeys.list(), queryFn: ({ signal }) => listAdUnits(signal) }),
};
