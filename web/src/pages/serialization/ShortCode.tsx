import { Tooltip } from "@heroui/react";
import { shortCode } from "./packing";

/** A code in its short form, the full code in a tooltip (and the title for copying). */
export function ShortCode({ token, className }: { token: string; className?: string }) {
  const short = shortCode(token);
  const text = <span className={`font-mono ${className ?? ""}`}>{short}</span>;
  return short === token ? text : <Tooltip content={<span className="font-mono">{token}</span>}>{text}</Tooltip>;
}
