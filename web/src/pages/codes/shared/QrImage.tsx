import { Skeleton } from "@heroui/react";
import { QrCode } from "lucide-react";
import QRCode from "qrcode";
import { useEffect, useState } from "react";

export interface QrImageProps {
  /** Text the QR code carries (a scan link). */
  value: string;
  /** Pixels the image is rendered at. */
  renderSize: number;
  /** Pixels it is shown at. */
  displaySize: number;
  alt: string;
}

/** A QR code (level M, margin 1) as a PNG; re-rendered when the value changes, a placeholder when rendering fails. */
export function QrImage({ value, renderSize, displaySize, alt }: QrImageProps) {
  const [state, setState] = useState<{ value: string; src?: string; failed?: boolean } | null>(null);

  useEffect(() => {
    let current = true;
    QRCode.toDataURL(value, { errorCorrectionLevel: "M", margin: 1, width: renderSize, type: "image/png" }).then(
      (src) => current && setState({ value, src }),
      () => current && setState({ value, failed: true }),
    );
    return () => {
      current = false;
    };
  }, [value, renderSize]);

  const box = { width: displaySize, height: displaySize };
  if (state?.failed) {
    return (
      <div
        style={box}
        role="img"
        aria-label={`${alt}(生成失败)`}
        className="flex items-center justify-center rounded-lg bg-default-100 text-default-400"
      >
        <QrCode size={displaySize / 3} />
      </div>
    );
  }
  if (!state?.src) return <Skeleton style={box} className="rounded-lg" />;
  return (
    <img
      src={state.src}
      alt={alt}
      width={displaySize}
      height={displaySize}
      data-qr-value={state.value}
      className="rounded-lg bg-white"
    />
  );
}
