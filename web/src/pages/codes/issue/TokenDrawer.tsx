import { Button, Drawer, DrawerBody, DrawerContent, DrawerHeader, Input, Spinner, Tooltip } from "@heroui/react";
import { Search } from "lucide-react";
import { useDeferredValue, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { Virtuoso } from "react-virtuoso";
import { codeDetailPath } from "./ResultPanel";
import { runFilter } from "./tokenFilter";

export interface TokenDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  batchId: string;
  tokens: readonly string[];
}

const PER_ROW = 3;

/**
 * Every token of a batch (up to 1,000,000): the list is virtualised and the
 * filter runs in slices behind a deferred query, so typing stays responsive.
 */
export function TokenDrawer({ isOpen, onClose, batchId, tokens }: TokenDrawerProps) {
  const navigate = useNavigate();
  const [query, setQuery] = useState("");
  const deferred = useDeferredValue(query);
  // null: no filter, every token matches.
  const [hits, setHits] = useState<{ query: string; indexes: number[] | null }>({ query: "", indexes: null });

  useEffect(() => {
    if (!isOpen) return;
    return runFilter(tokens, deferred, (indexes) => setHits({ query: deferred, indexes }));
  }, [tokens, deferred, isOpen]);

  const total = hits.indexes ? hits.indexes.length : tokens.length;
  const rows = Math.ceil(total / PER_ROW);
  const tokenAt = (i: number) => (hits.indexes ? tokens[hits.indexes[i] ?? -1] : tokens[i]) ?? "";
  const filtering = hits.query !== query;

  return (
    <Drawer isOpen={isOpen} onOpenChange={(open) => !open && onClose()} size="xl" placement="right">
      <DrawerContent>
        <DrawerHeader className="flex flex-col gap-1">
          <span>全部 token</span>
          <span className="text-xs font-normal text-default-500">{`批次 ${batchId} · 共 ${tokens.length} 个`}</span>
        </DrawerHeader>
        <DrawerBody className="flex min-h-0 flex-col gap-3 pb-4">
          <Input
            aria-label="过滤 token"
            placeholder="过滤 token…"
            startContent={<Search size={16} />}
            value={query}
            onValueChange={setQuery}
            isClearable
            onClear={() => setQuery("")}
          />
          <div className="flex items-center gap-2 text-xs text-default-500">
            <Tooltip content="点任一 token 打开码详情">
              <span tabIndex={0} data-testid="token-hit-count">{`命中 ${total} 个`}</span>
            </Tooltip>
            {filtering ? <Spinner size="sm" aria-label="过滤中" /> : null}
          </div>
          <Virtuoso
            className="min-h-0 flex-1"
            style={{ height: "100%" }}
            data-testid="token-list"
            totalCount={rows}
            increaseViewportBy={200}
            itemContent={(row) => (
              <div className="flex gap-2 pb-2">
                {Array.from({ length: PER_ROW }, (_, k) => row * PER_ROW + k)
                  .filter((i) => i < total)
                  .map((i) => {
                    const token = tokenAt(i);
                    return (
                      <Button
                        key={token}
                        size="sm"
                        variant="flat"
                        className="flex-1 font-mono"
                        onPress={() => navigate(codeDetailPath(token))}
                      >
                        {token}
                      </Button>
                    );
                  })}
              </div>
            )}
          />
        </DrawerBody>
      </DrawerContent>
    </Drawer>
  );
}
