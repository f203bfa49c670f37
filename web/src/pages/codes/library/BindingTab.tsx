import { Chip, Snippet } from "@heroui/react";
import type { Code } from "../../../api/codes";
import { formatTime } from "../../../kit";

export function BindingTab({ code }: { code: Code }) {
  const meta: [string, string][] = [
    ["批次", code.batchId ?? "—"],
    ["号段前缀", code.segmentPrefix ?? "—"],
    ["发码时间", formatTime(code.createdAt)],
    ["绑定时间", formatTime(code.boundAt)],
    ["激活时间", formatTime(code.activatedAt)],
  ];
  return (
    <div className="flex flex-col gap-4">
      {code.resolutionType ? (
        <div className="flex flex-col gap-2">
          <div className="flex items-center gap-2">
            <Chip size="sm" variant="flat" color="primary" className="font-mono">
              {code.resolutionType}
            </Chip>
            <span className="text-xs text-default-500">多态延迟绑定</span>
          </div>
          <div className="flex gap-3 text-sm">
            <span className="text-default-500">目标 ref</span>
            <span className="font-mono">{code.targetRef || "—"}</span>
          </div>
          {code.targetUrl ? (
            <Snippet
              size="sm"
              variant="bordered"
              hideSymbol
              className="max-w-full"
              classNames={{ pre: "whitespace-pre-wrap break-all font-mono" }}
            >
              {code.targetUrl}
            </Snippet>
          ) : null}
        </div>
      ) : (
        <p className="text-sm text-default-500">尚未绑定 —— 悬空码,扫码将走兜底页或「扫码即绑」。</p>
      )}
      <section aria-label="元信息">
        <h3 className="mb-2 text-sm font-semibold">元信息</h3>
        <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-1 text-sm">
          {meta.map(([k, v]) => (
            <div key={k} className="contents">
              <dt className="text-default-500">{k}</dt>
              <dd className="font-mono text-xs leading-5">{v}</dd>
            </div>
          ))}
        </dl>
      </section>
    </div>
  );
}
