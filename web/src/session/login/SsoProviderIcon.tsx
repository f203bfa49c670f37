import type { SsoProvider } from "./LoginForm";

// Simple marks in each provider's colour (not their trademarks).
const MARKS: Record<SsoProvider, { color: string; glyph: string }> = {
  feishu: { color: "#3370FF", glyph: "飞" },
  dingtalk: { color: "#0089FF", glyph: "钉" },
  wecom: { color: "#07C160", glyph: "企" },
};

export function SsoProviderIcon({ provider }: { provider: SsoProvider }) {
  const mark = MARKS[provider];
  return (
    <svg viewBox="0 0 40 40" width="40" height="40" aria-hidden="true">
      <circle cx="20" cy="20" r="20" fill={mark.color} />
      <text x="20" y="26" textAnchor="middle" fontSize="16" fontWeight="700" fill="#fff">
        {mark.glyph}
      </text>
    </svg>
  );
}
