import { Chip } from "@heroui/react";
import { QrCode } from "lucide-react";
import { Card } from "../../../kit";
import { typeLabel, type CodeType } from "../shared/codeTypes";
import { scanLink } from "../shared/links";
import { QrImage } from "../shared/QrImage";

export interface PreviewCardProps {
  token: string;
  isReal: boolean;
  prefix: string;
  type: CodeType;
  domain: string;
}

export function PreviewCard({ token, isReal, prefix, type, domain }: PreviewCardProps) {
  const link = scanLink(domain, token);
  const rows: [string, string][] = [
    ["号段", prefix || "—"],
    ["用途", type === "blank" ? "空白" : typeLabel(type)],
    ["防伪强度", "高 · 14 位防猜码"],
    ["扫码域名", domain],
  ];
  return (
    <Card title="二维码预览" icon={<QrCode size={16} />}>
      <div className="flex flex-col items-center gap-3">
        <QrImage value={link} renderSize={220} displaySize={180} alt="二维码预览" />
        <code className="break-all text-center font-mono text-xs" data-testid="preview-link">
          {link}
        </code>
        <Chip size="sm" variant="flat" color={isReal ? "success" : "default"}>
          {isReal ? "真实首码" : "示例预览 · 生成后显示真实码"}
        </Chip>
        <dl className="grid w-full grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
          {rows.map(([k, v]) => (
            <div key={k} className="contents">
              <dt className="text-default-500">{k}</dt>
              <dd className="truncate text-right font-medium">{v}</dd>
            </div>
          ))}
        </dl>
        <p className="text-xs text-default-600">
          每批码都有独立加密密钥并安全托管;码上只印中转域名、不暴露真实地址,防止被仿冒或劫持。
        </p>
      </div>
    </Card>
  );
}
