import { useTranslation } from "react-i18next";

const LANGUAGES = [
  { lng: "zh-CN", short: "中", key: "language.zh", fallback: "中文" },
  { lng: "en-US", short: "EN", key: "language.en", fallback: "English" },
];

/**
 * Switches the console's texts (navigation and enterprise administration)
 * between Chinese and English for this session; nothing is stored.
 */
export function LanguageSwitch({ ns }: { ns: string }) {
  const { t, i18n } = useTranslation(ns);
  const current = i18n.resolvedLanguage ?? i18n.language;
  return (
    <div
      role="radiogroup"
      aria-label={t("language.label", "语言")}
      className="flex items-center rounded-full bg-default-100 p-0.5"
    >
      {LANGUAGES.map(({ lng, short, key, fallback }) => {
        const checked = current === lng;
        return (
          <button
            key={lng}
            type="button"
            role="radio"
            aria-checked={checked}
            aria-label={t(key, fallback)}
            title={t(key, fallback)}
            onClick={() => void i18n.changeLanguage(lng).then(() => document.documentElement.setAttribute("lang", lng))}
            className={`flex h-7 min-w-7 items-center justify-center rounded-full px-1.5 text-xs font-medium transition-colors ${
              checked ? "bg-content1 text-foreground shadow-sm" : "text-default-600 hover:text-foreground"
            }`}
          >
            {short}
          </button>
        );
      })}
    </div>
  );
}
