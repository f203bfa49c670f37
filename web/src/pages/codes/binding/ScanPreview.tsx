import { Button } from "@heroui/react";
import { ArrowDown, Image, Link2, Package, Users } from "lucide-react";
import { DEFAULT_SCAN_DOMAIN, TOKEN_LENGTH, sampleToken, scanLink } from "../shared/links";
import { QrImage } from "../shared/QrImage";
import { bindingTypeLabel, type PreviewTarget } from "./target";

export interface ScanPreviewProps {
  /** Token of the loaded code (single task); a sample otherwise. */
  token?: string;
  target: PreviewTarget | null;
}

const PULSE_CSS = `@keyframes zq-pulse{0%{transform:scale(.97);opacity:.55}60%{transform:scale(1.015);opacity:1}100%{transform:scale(1)}}.zq-pulse-once{animation:zq-pulse .6s ease-out 1}`;

function KindIcon({ type }: { type: string }) {
  if (type === "url") return <Link2 size={16} />;
  if (type === "group") return <Users size={16} />;
  return <Package size={16} />;
}

export function ScanPreview({ token, target }: ScanPreviewProps) {
  const code = token || sampleToken("A1").slice(0, TOKEN_LENGTH);
  // A new key replays the pulse whenever the target changes.
  const pulseKey = JSON.stringify(target);
  return (
    <section
      aria-label="扫码会发生什么"
      className="pelkor-card flex flex-col items-center gap-3 rounded-xl bg-content1 p-5"
    >
      <style>{PULSE_CSS}</style>
      <h2 className="self-start text-sm font-semibold">扫码会发生什么</h2>
      <div key={`qr-${pulseKey}`} className="zq-pulse-once">
        <QrImage value={scanLink(DEFAULT_SCAN_DOMAIN, code)} renderSize={200} displaySize={150} alt="扫码预览" />
      </div>
      <p className="text-xs text-default-500">{token ? `此码 ${token.slice(0, 10)}…` : "示例码"} · 改目的地不用重印</p>
      <div className="flex flex-col items-center text-xs text-default-500">
        <ArrowDown size={16} />
        <span>消费者将看到(示意)</span>
      </div>
      <div
        key={`landing-${pulseKey}`}
        className="zq-pulse-once w-full max-w-[240px] rounded-2xl border border-divider bg-background p-3 shadow-sm"
      >
        {target ? (
          <div className="flex flex-col gap-2">
            <div className="flex items-center gap-2 text-xs font-medium text-default-600">
              <KindIcon type={target.type} />
              <span>{`${bindingTypeLabel(target.type)}落地页`}</span>
            </div>
            {target.type === "url" ? (
              <code className="break-all rounded bg-default-100 p-2 font-mono text-xs">{target.url || "未填链接"}</code>
            ) : (
              <>
                <div className="flex h-20 items-center justify-center rounded-lg bg-default-100 text-default-500">
                  <Image size={24} />
                </div>
                <div className="text-sm font-semibold">{target.label || "未选目标"}</div>
                <div className="text-xs text-default-500">扫码进入</div>
                <Button size="sm" color="primary" tabIndex={-1} aria-hidden>
                  立即查看
                </Button>
              </>
            )}
          </div>
        ) : (
          <p className="py-6 text-center text-xs text-default-500">选好"绑到哪",这里实时预览落地</p>
        )}
      </div>
    </section>
  );
}
