import {
  Button,
  Chip,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerHeader,
  Input,
  Select,
  SelectItem,
} from "@heroui/react";
import { useEffect, useState } from "react";
import { setSegmentStatus, updateSegment, type Segment, type SegmentEdit } from "../../../api/segments";
import { AlertPair, errorText, formatCount } from "../../../kit";

export interface SegmentDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  segments: Segment[];
  /** Reloads the segment list after a change. */
  onChanged: () => Promise<void> | void;
}

const DEFAULT_TYPES = [
  { key: "", label: "不预设" },
  { key: "item", label: "一物一码" },
  { key: "sku", label: "一品一码" },
  { key: "group", label: "多品一码" },
  { key: "url", label: "直链" },
];

type Drafts = Record<string, SegmentEdit>;

function draftsOf(segments: Segment[]): Drafts {
  return Object.fromEntries(
    segments.map((s) => [
      s.prefix,
      { name: s.name ?? "", note: s.note ?? "", defaultResolutionType: s.defaultResolutionType ?? "" },
    ]),
  );
}

export function SegmentDrawer({ isOpen, onClose, segments, onChanged }: SegmentDrawerProps) {
  const [drafts, setDrafts] = useState<Drafts>({});
  const [busy, setBusy] = useState<string | null>(null);
  const [message, setMessage] = useState<{ error?: string; success?: string }>({});

  // Seeded from the segments each time the drawer opens; later reloads keep what is being typed.
  useEffect(() => {
    if (isOpen) {
      setDrafts(draftsOf(segments));
      setMessage({});
    }
  }, [isOpen]);

  const run = async (key: string, action: () => Promise<unknown>, success: string) => {
    setBusy(key);
    setMessage({});
    try {
      await action();
      setMessage({ success });
      await onChanged();
    } catch (e) {
      setMessage({ error: errorText(e) });
    } finally {
      setBusy(null);
    }
  };

  const edit = (prefix: string, patch: Partial<SegmentEdit>) =>
    setDrafts((d) => ({ ...d, [prefix]: { ...(d[prefix] ?? { name: "", note: "" }), ...patch } }));

  return (
    <Drawer isOpen={isOpen} onOpenChange={(open) => !open && onClose()} size="lg" placement="right">
      <DrawerContent>
        <DrawerHeader className="flex flex-col gap-1">
          <span>管理号段</span>
          <span className="text-xs font-normal text-default-500">
            改名 · 设默认用途 · 归档(归档后停止发码,不可删——已印码永久)
          </span>
        </DrawerHeader>
        <DrawerBody className="flex flex-col gap-4 pb-6">
          <AlertPair error={message.error} success={message.success} onClose={() => setMessage({})} />
          {segments.length === 0 ? (
            <p className="text-sm text-default-500">还没有号段。在发码表单「新建号段」后,这里可管理。</p>
          ) : null}
          {segments.map((s) => {
            const archived = s.status === "archived";
            const d = drafts[s.prefix] ?? { name: "", note: "", defaultResolutionType: "" };
            return (
              <section
                key={s.prefix}
                aria-label={`号段 ${s.prefix}`}
                className={`flex flex-col gap-3 rounded-xl border border-divider p-4 ${archived ? "opacity-60" : ""}`}
              >
                <div className="flex items-center gap-2">
                  <Chip size="sm" variant="flat" color="primary" className="font-mono">
                    {s.prefix}
                  </Chip>
                  <span className="text-xs text-default-500">{`已发 ${formatCount(s.issuedCount ?? 0)}`}</span>
                  {archived ? (
                    <Chip size="sm" variant="flat">
                      已归档
                    </Chip>
                  ) : null}
                </div>
                <div className="grid grid-cols-2 gap-3">
                  <Input size="sm" label="名称" value={d.name} onValueChange={(name) => edit(s.prefix, { name })} />
                  <Select
                    size="sm"
                    label="默认用途"
                    selectedKeys={[d.defaultResolutionType ?? ""]}
                    disallowEmptySelection
                    onSelectionChange={(keys) =>
                      edit(s.prefix, {
                        defaultResolutionType: String(
                          Array.from(keys)[0] ?? "",
                        ) as SegmentEdit["defaultResolutionType"],
                      })
                    }
                  >
                    {DEFAULT_TYPES.map((t) => (
                      <SelectItem key={t.key}>{t.label}</SelectItem>
                    ))}
                  </Select>
                  <Input
                    size="sm"
                    label="备注"
                    className="col-span-2"
                    value={d.note}
                    onValueChange={(note) => edit(s.prefix, { note })}
                  />
                </div>
                <div className="flex justify-end gap-2">
                  <Button
                    size="sm"
                    color="primary"
                    variant="flat"
                    isLoading={busy === `${s.prefix}:save`}
                    onPress={() =>
                      run(`${s.prefix}:save`, () => updateSegment(s.prefix, d), `号段 ${s.prefix} 已保存。`)
                    }
                  >
                    保存
                  </Button>
                  {archived ? (
                    <Button
                      size="sm"
                      variant="flat"
                      isLoading={busy === `${s.prefix}:status`}
                      onPress={() =>
                        run(
                          `${s.prefix}:status`,
                          () => setSegmentStatus(s.prefix, "active"),
                          `号段 ${s.prefix} 已恢复。`,
                        )
                      }
                    >
                      恢复
                    </Button>
                  ) : (
                    <Button
                      size="sm"
                      variant="flat"
                      color="warning"
                      isLoading={busy === `${s.prefix}:status`}
                      onPress={() =>
                        run(
                          `${s.prefix}:status`,
                          () => setSegmentStatus(s.prefix, "archived"),
                          `号段 ${s.prefix} 已归档(停止发码)。`,
                        )
                      }
                    >
                      归档
                    </Button>
                  )}
                </div>
              </section>
            );
          })}
        </DrawerBody>
      </DrawerContent>
    </Drawer>
  );
}
