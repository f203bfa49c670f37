import i18next, { type i18n } from "i18next";
import HttpBackend from "i18next-http-backend";
import { initReactI18next } from "react-i18next";

/**
 * Namespaces load with what uses them, not at start: "nav" with the signed-in
 * layout, "enterpriseAdmin" with the administration page (see routes.tsx), so
 * the sign-in screen fetches no locale file. The others have no file.
 */
export const START_NAMESPACES = ["common"];

/** The languages and namespaces that have files: public/locales/<language>/<namespace>.json. */
const LANGUAGE_FILES = new Set(["zh-CN", "en-US"]);
const NAMESPACE_FILES = new Set(["nav", "enterpriseAdmin"]);

/**
 * Only "nav" and "enterpriseAdmin" have files; every other text falls back to
 * the inline default given at the call. Namespaces without a file, and the
 * bare language ("zh" beside "zh-CN"), are never requested: each would be a
 * 404 on every start.
 */
export function localePath(languages: readonly string[], namespaces: readonly string[]): string {
  const [lng] = languages;
  const [ns] = namespaces;
  const one = languages.length === 1 && namespaces.length === 1;
  return one && lng && ns && LANGUAGE_FILES.has(lng) && NAMESPACE_FILES.has(ns) ? `/locales/${lng}/${ns}.json` : "";
}

/**
 * The sign-in screen's namespaces, which have no file: given as empty
 * bundles, so the instance is ready when it is created and the sign-in page
 * renders its texts once, not again when an empty load settles.
 */
const FILELESS_START_NAMESPACES = ["common", "auth"];

export function initI18n(): { instance: i18n; ready: Promise<unknown> } {
  const instance = i18next.createInstance();
  const ready = instance
    .use(HttpBackend)
    .use(initReactI18next)
    .init({
      lng: "zh-CN",
      fallbackLng: "zh-CN",
      load: "currentOnly",
      defaultNS: "common",
      ns: START_NAMESPACES,
      resources: { "zh-CN": Object.fromEntries(FILELESS_START_NAMESPACES.map((ns) => [ns, {}])) },
      // Other namespaces still load through the backend.
      partialBundledLanguages: true,
      interpolation: { escapeValue: false },
      react: { useSuspense: true },
      maxRetries: 0,
      backend: { loadPath: localePath },
    });
  return { instance, ready };
}
