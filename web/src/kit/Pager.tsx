import { Button } from "@heroui/react";
import { ChevronLeft, ChevronRight } from "lucide-react";

/** Pages to show around the current one: 1 … p-1 p p+1 … last. */
export function pagerItems(page: number, total: number): Array<number | "gap"> {
  const keep = new Set([1, total, page - 1, page, page + 1].filter((p) => p >= 1 && p <= total));
  const out: Array<number | "gap"> = [];
  let last = 0;
  for (const p of [...keep].sort((a, b) => a - b)) {
    if (p - last > 1) out.push("gap");
    out.push(p);
    last = p;
  }
  return out;
}

/**
 * Page buttons for the data table: a plain navigation landmark of buttons,
 * so assistive technology reads it as what it is (the UI kit's pagination
 * puts button roles inside a list).
 */
export function Pager({ page, total, onChange }: { page: number; total: number; onChange(page: number): void }) {
  return (
    <nav aria-label="分页" className="flex items-center gap-1">
      <Button
        isIconOnly
        size="sm"
        variant="light"
        aria-label="上一页"
        isDisabled={page <= 1}
        onPress={() => onChange(page - 1)}
      >
        <ChevronLeft className="h-4 w-4" />
      </Button>
      {pagerItems(page, total).map((p, i) =>
        p === "gap" ? (
          <span key={`gap-${i}`} className="px-1 text-default-600" aria-hidden>
            …
          </span>
        ) : (
          <Button
            key={p}
            size="sm"
            isIconOnly
            variant={p === page ? "solid" : "light"}
            color={p === page ? "primary" : "default"}
            aria-label={`第 ${p} 页`}
            aria-current={p === page ? "page" : undefined}
            onPress={() => onChange(p)}
          >
            {p}
          </Button>
        ),
      )}
      <Button
        isIconOnly
        size="sm"
        variant="light"
        aria-label="下一页"
        isDisabled={page >= total}
        onPress={() => onChange(page + 1)}
      >
        <ChevronRight className="h-4 w-4" />
      </Button>
    </nav>
  );
}
