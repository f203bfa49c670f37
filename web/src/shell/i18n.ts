import i18next, { type i18n } from "i18next";
import HttpBackend from "i18next-http-backend";
import { initReactI18next } from "react-i18next";

export const NAMESPACES = ["common", "nav", "auth", "errors", "quorin", "enterpriseAdmin"];

/**
 * Only "nav" and "enterpriseAdmin" have files; every other text falls back to
 * the inline default given at the call, so a missing file is never retried.
 */
export function initI18n(): { instance: i18n; ready: Promise<unknown> } {
  const instance = i18next.createInstance();
  const ready = instance
    .use(HttpBackend)
    .use(initReactI18next)
    .init({
      lng: "zh-CN",
      fallbackLng: "zh-CN",
      defaultNS: "common",
      ns: NAMESPACES,
      interpolation: { escapeValue: false },
      react: { useSuspense: true },
      maxRetries: 0,
      backend: { loadPath: "/locales/{{lng}}/{{ns}}.json" },
    });
  return { instance, ready };
}
