import { Snippet } from "@heroui/react";

export interface CopySnippetProps {
  value: string;
  /** Accessible name of the copy button (default "复制"). */
  copyLabel?: string;
  size?: "sm" | "md";
}

/** A value in monospace with a copy button. */
export function CopySnippet({ value, copyLabel = "复制", size = "sm" }: CopySnippetProps) {
  return (
    <Snippet
      size={size}
      symbol=""
      variant="flat"
      classNames={{ pre: "font-mono text-xs" }}
      copyButtonProps={{ "aria-label": copyLabel }}
      tooltipProps={{ content: "复制" }}
    >
      {value}
    </Snippet>
  );
}
