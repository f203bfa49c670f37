// The embed wizard: a tier on the left, its note, inputs, preview and code on
// the right.
import { Alert, Button, Chip, Input, Snippet } from "@heroui/react";
import { AppWindow, BadgeCheck, Code2, LayoutTemplate, Puzzle, ShieldCheck } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Link } from "react-router";
import { resolveApiBase } from "../../api/config";
import { DEFAULT_SCAN_DOMAIN } from "../../api/domains";
import { isLoopbackBase } from "../../kit";
import { snippetLines, TIERS, type TierKey } from "./integrations-logic";

const ICONS: Record<TierKey, ReactNode> = {
  badge: <BadgeCheck size={16} />,
  inline: <ShieldCheck size={16} />,
  full: <LayoutTemplate size={16} />,
  headless: <Code2 size={16} />,
  "platform-app": <AppWindow size={16} />,
};

function Fusion({ n }: { n: number }) {
  return (
    <div className="flex items-center gap-1" aria-label={`融合度 ${n}/4`}>
      {[1, 2, 3, 4].map((i) => (
        <span key={i} className={`h-1.5 w-4 rounded-full ${i <= n ? "bg-primary" : "bg-default-200"}`} />
      ))}
      <span className="ml-1 text-[11px] text-default-500">融合度 {n}/4</span>
    </div>
  );
}

export function EmbedWizard({ onInstall }: { onInstall: () => void }) {
  const [tier, setTier] = useState<TierKey>("inline");
  const [token, setToken] = useState("");
  const [pk, setPk] = useState("");
  const api = resolveApiBase();
  const current = TIERS.find((t) => t.key === tier)!;
  const lines = snippetLines(tier, { edge: `https://${DEFAULT_SCAN_DOMAIN}`, api, token, pk });
  return (
    <div className="grid gap-4 md:grid-cols-[minmax(0,2fr)_minmax(0,3fr)]">
      <div className="flex flex-col gap-2" role="group" aria-label="嵌入档位">
        {TIERS.map((t) => (
          <button
            key={t.key}
            type="button"
            aria-pressed={t.key === tier}
            onClick={() => setTier(t.key)}
            className={`flex flex-col gap-1 rounded-lg border p-3 text-left ${
              t.key === tier ? "border-primary bg-primary-50" : "border-divider hover:bg-default-100"
            }`}
          >
            <span className="flex items-center gap-2 text-sm font-medium">
              <span className="text-primary">{ICONS[t.key]}</span>
              {t.label}
            </span>
            <Fusion n={t.fusion} />
            <span className="text-xs text-default-500">{t.suits}</span>
          </button>
        ))}
      </div>
      <div className="flex min-w-0 flex-col gap-3">
        <p className="text-sm text-default-600">{current.note}</p>
        {tier !== "platform-app" ? (
          <Input
            variant="bordered"
            size="sm"
            label="一物一码 token"
            placeholder="留空则用占位符 <TOKEN>"
            value={token}
            onValueChange={setToken}
          />
        ) : null}
        {tier === "headless" ? (
          <>
            <Input
              variant="bordered"
              size="sm"
              label="publishable key"
              placeholder="pk_…"
              value={pk}
              onValueChange={setPk}
            />
            <div>
              <Chip
                as={Link}
                to="/devportal"
                color="warning"
                variant="flat"
                startContent={<Puzzle size={12} />}
                className="cursor-pointer"
              >
                headless 直调需先配来源白名单 →
              </Chip>
            </div>
            {isLoopbackBase(api) ? (
              <Alert
                color="warning"
                title="当前 API 地址是本机回环地址"
                description={`代码里的 ${api} 只有这台电脑能访问:贴到外部站点之前,请先换成平台的公网地址。`}
              />
            ) : null}
          </>
        ) : null}
        {tier === "inline" ? (
          <div className="rounded-lg border border-dashed border-divider p-3">
            <div className="mb-2 text-xs text-default-500">预览(继承宿主字体,可用 CSS 变量改色)</div>
            <span className="inline-flex items-center rounded-full bg-teal-600 px-3 py-1 text-xs text-white">
              ✓ 正品验证
            </span>
          </div>
        ) : null}
        {tier === "platform-app" ? (
          <div>
            <Button color="primary" variant="flat" onPress={onInstall}>
              去「新增连接」一键安装
            </Button>
          </div>
        ) : (
          <section aria-label="嵌入代码">
            <Snippet
              symbol=""
              variant="bordered"
              codeString={lines.join("\n")}
              classNames={{ base: "w-full items-start", pre: "whitespace-pre-wrap break-all font-mono text-xs" }}
            >
              {lines.map((l, i) => (
                <span key={i}>{l}</span>
              ))}
            </Snippet>
          </section>
        )}
      </div>
    </div>
  );
}
