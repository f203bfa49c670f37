import { MonitorSmartphone, Moon, Sun } from "lucide-react";
import { useRef, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ThemePreference } from "../theme/preference";
import { useTheme } from "../theme/ThemeProvider";

const OPTIONS: { value: ThemePreference; key: string; fallback: string; Icon: typeof Sun }[] = [
  { value: "light", key: "theme.light", fallback: "浅色", Icon: Sun },
  { value: "dark", key: "theme.dark", fallback: "深色", Icon: Moon },
  { value: "auto", key: "theme.auto", fallback: "跟随系统", Icon: MonitorSmartphone },
];

/** Three-way radio group: light, dark, follow the system. */
export function ThemeSwitch({ ns }: { ns: string }) {
  const { t } = useTranslation(ns);
  const { preference, setPreference } = useTheme();
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const onKeyDown = (e: KeyboardEvent, index: number) => {
    const step =
      e.key === "ArrowRight" || e.key === "ArrowDown" ? 1 : e.key === "ArrowLeft" || e.key === "ArrowUp" ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const next = (index + step + OPTIONS.length) % OPTIONS.length;
    const option = OPTIONS[next];
    if (option) setPreference(option.value);
    refs.current[next]?.focus();
  };
  return (
    <div
      role="radiogroup"
      aria-label={t("theme.label", "主题")}
      className="flex items-center rounded-full bg-default-100 p-0.5"
    >
      {OPTIONS.map(({ value, key, fallback, Icon }, i) => {
        const checked = preference === value;
        const label = t(key, fallback);
        return (
          <button
            key={value}
            ref={(el) => {
              refs.current[i] = el;
            }}
            type="button"
            role="radio"
            aria-checked={checked}
            aria-label={label}
            title={label}
            tabIndex={checked ? 0 : -1}
            onClick={() => setPreference(value)}
            onKeyDown={(e) => onKeyDown(e, i)}
            className={`flex h-7 w-7 items-center justify-center rounded-full transition-colors ${
              checked ? "bg-content1 text-foreground shadow-sm" : "text-default-500 hover:text-foreground"
            }`}
          >
            <Icon size={14} />
          </button>
        );
      })}
    </div>
  );
}
