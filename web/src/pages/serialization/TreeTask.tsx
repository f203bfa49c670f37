import { Button, Chip, Input, Skeleton, Tooltip } from "@heroui/react";
import { Box, ChevronDown, ChevronRight, PackageOpen } from "lucide-react";
import { Fragment, useState } from "react";
import type { HierarchyNode } from "../../api/packages";
import { AlertPair, Card, StateView, errorText, useConfirm } from "../../kit";
import { shortCode } from "./packing";
import { ShortCode } from "./ShortCode";
import { useChildren, useHierarchy, useUnlink } from "./useSerialization";

interface NodeProps {
  node: HierarchyNode;
  parent: string;
  onUnlink: (parent: string, child: string) => void;
}

/** One code inside a container; its own children load the first time it is expanded. */
function TreeNode({ node, parent, onUnlink }: NodeProps) {
  const [open, setOpen] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const children = useChildren(node.token, expanded);

  const toggle = () => {
    setOpen(!open);
    setExpanded(true);
  };

  return (
    <li>
      <div className="flex items-center gap-1 rounded-md px-1 hover:bg-default-100">
        <button
          type="button"
          aria-expanded={open}
          aria-label={`展开 ${node.token}`}
          onClick={toggle}
          className="flex min-w-0 flex-1 items-center gap-2 py-1 text-left text-sm"
        >
          {open ? <ChevronDown size={14} aria-hidden /> : <ChevronRight size={14} aria-hidden />}
          <Box size={14} className="text-primary" aria-hidden />
          <ShortCode token={node.token} />
        </button>
        <Tooltip content="从此箱移出(拆箱)">
          <Button
            isIconOnly
            size="sm"
            variant="light"
            color="danger"
            aria-label="拆箱"
            onPress={() => onUnlink(parent, node.token)}
          >
            <PackageOpen size={14} />
          </Button>
        </Tooltip>
      </div>
      {open ? (
        <div className="ml-3 border-l border-divider pl-4">
          {children.isError ? (
            <p className="flex items-center gap-2 py-1 text-xs text-danger">
              <span>{errorText(children.error)}</span>
              <Button size="sm" variant="light" onPress={() => void children.refetch()}>
                重试
              </Button>
            </p>
          ) : !children.data ? (
            <Skeleton className="my-1 h-4 w-40 rounded-md" />
          ) : children.data.length === 0 ? (
            <p className="py-1 text-xs text-default-500">无子码(叶子件)</p>
          ) : (
            <ul>
              {children.data.map((c) => (
                <TreeNode key={c.token} node={c} parent={node.token} onUnlink={onUnlink} />
              ))}
            </ul>
          )}
        </div>
      ) : null}
    </li>
  );
}

export function TreeTask({ initialCode, onPack }: { initialCode?: string; onPack: () => void }) {
  const { confirm, dialog } = useConfirm();
  const [field, setField] = useState(initialCode ?? "");
  // The code asked about; a handed-over one at once.
  const [code, setCode] = useState(initialCode?.trim() ?? "");
  const hierarchy = useHierarchy(code);
  // Bumped to rebuild the child list (expanded nodes collapse).
  const [listVersion, setListVersion] = useState(0);
  const unlinking = useUnlink(() => setListVersion((v) => v + 1));
  const view = hierarchy.data;

  const query = (raw: string) => {
    const next = raw.trim();
    if (!next) return;
    unlinking.reset();
    if (next === code) void hierarchy.refetch();
    setCode(next);
  };

  const queryCode = (next: string) => {
    setField(next);
    query(next);
  };

  const unlink = async (parent: string, child: string) => {
    const ok = await confirm({
      title: "拆箱(从此箱移出)?",
      body: `将把 ${shortCode(child)} 从 ${shortCode(parent)} 移出。层级随之变化。`,
      confirmText: "拆箱",
      tone: "danger",
    });
    if (ok) await unlinking.perform({ parent, child });
  };

  const outermostFirst = view ? [...view.ancestors].reverse() : [];

  return (
    <Card title="层级查询">
      <div className="flex flex-col gap-4">
        <AlertPair {...unlinking.alerts.props} />
        <div className="flex items-end gap-2">
          <Input
            size="sm"
            label="扫/输任一码"
            className="max-w-md"
            value={field}
            onValueChange={setField}
            onKeyDown={(e) => {
              if (e.key === "Enter") query(field);
            }}
          />
          <Button
            color="primary"
            isDisabled={!field.trim()}
            isLoading={hierarchy.isFetching}
            onPress={() => query(field)}
          >
            查层级
          </Button>
        </div>

        {hierarchy.isError ? (
          <StateView state="error" errorMessage={errorText(hierarchy.error)} onRetry={() => void hierarchy.refetch()} />
        ) : view ? (
          <>
            <section className="flex flex-col gap-2">
              <h3 className="text-sm font-semibold">它在哪个箱/托盘</h3>
              {outermostFirst.length === 0 ? (
                <p className="text-sm text-default-500">不在任何箱内(顶层或散件)。</p>
              ) : (
                <div className="flex flex-wrap items-center gap-1" aria-label="所在容器">
                  {outermostFirst.map((a) => (
                    <Fragment key={a.token}>
                      <Tooltip content={<span className="font-mono">{a.token}</span>}>
                        <button
                          type="button"
                          className="rounded-full border border-default-300 px-2 py-0.5 font-mono text-xs hover:bg-default-100"
                          onClick={() => queryCode(a.token)}
                        >
                          {shortCode(a.token)}
                        </button>
                      </Tooltip>
                      <ChevronRight size={14} className="text-default-400" aria-hidden />
                    </Fragment>
                  ))}
                  <Chip size="sm" color="primary" className="font-mono">
                    {shortCode(view.token)}（本码)
                  </Chip>
                </div>
              )}
            </section>
            <section className="flex flex-col gap-2">
              <h3 className="text-sm font-semibold">它含哪些(共 {view.children.length} 个直接子码)</h3>
              {view.children.length === 0 ? (
                <p className="text-sm text-default-500">无子码(这是一个件,或空箱)。</p>
              ) : (
                <ul
                  key={`${view.token}-${listVersion}`}
                  aria-label="直接子码"
                  className="max-h-[320px] overflow-y-auto"
                >
                  {view.children.map((c) => (
                    <TreeNode key={c.token} node={c} parent={view.token} onUnlink={(p, ch) => void unlink(p, ch)} />
                  ))}
                </ul>
              )}
            </section>
          </>
        ) : (
          <StateView
            state="empty"
            emptyTitle="扫一个码看它的包装层级"
            emptyHint="向上看它在哪个箱/托盘,向下看它含哪些件。"
          />
        )}
        <p className="text-xs text-default-500">
          <button type="button" className="text-primary underline-offset-2 hover:underline" onClick={onPack}>
            去扫码装箱
          </button>
        </p>
      </div>
      {dialog}
    </Card>
  );
}
