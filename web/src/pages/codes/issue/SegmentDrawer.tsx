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
import { SEGMENT_NAME_MAX_CHARS, SEGMENT_NOTE_MAX_CHARS } from "@contract/limits.ts";
import { useState } from "react";
import type { Segment } from "../../../api/segments";
import { AlertPair, fieldLimit, formatCount, useAlertPair } from "../../../kit";
import { draftOf, segmentEditOf, type SegmentDraft } from "./segment";
import { useSegmentActions } from "./useIssue";

export interface SegmentDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  segments: Segment[];
}

const DEFAULT_TYPES = [
  { key: "", label: "不预设" },
  { key: "item", label: "一物一码" },
  { key: "sku", label: "一品一码" },
  { key: "group", label: "多品一码" },
  { key: "url", label: "直链" },
];

type Outcome = ReturnType<typeof useAlertPair>;

/** One segment: its draft is seeded when the drawer opens and survives later reloads of the list. */
function SegmentRow({ segment: s, outcome }: { segment: Segment; outcome: Outcome }) {
  const [draft, setDraft] = useState<SegmentDraft>(() => draftOf(s));
  const actions = useSegmentActions(s.prefix, outcome);
  const archived = s.status === "archived";
  const edit = (patch: Partial<SegmentDraft>) => setDraft((d) => ({ ...d, ...patch }));
  // Name and note go as typed, so every character counts.
  const nameLimit = fieldLimit(draft.name, SEGMENT_NAME_MAX_CHARS, "raw");
  const noteLimit = fieldLimit(draft.note, SEGMENT_NOTE_MAX_CHARS, "raw");

  return (
    <section
      aria-label={`号段 ${s.prefix}`}
      className={`flex flex-col gap-3 rounded-xl border border-divider p-4 ${archived ? "opacity-60" : ""}`}
    >
      <div className="flex items-center gap-2">
        <Chip size="sm" variant="flat" color="primary" className="font-mono">
          {s.prefix}
        </Chip>
        <span className="text-xs text-default-500">{`已发 ${formatCount(s.issuedCount)}`}</span>
        {archived ? (
          <Chip size="sm" variant="flat">
            已归档
          </Chip>
        ) : null}
      </div>
      <div className="grid grid-cols-2 gap-3">
        <Input
          size="sm"
          label="名称"
          value={draft.name}
          onValueChange={(name) => edit({ name })}
          {...nameLimit.props}
        />
        <Select
          size="sm"
          label="默认用途"
          selectedKeys={[draft.type]}
          disallowEmptySelection
          onSelectionChange={(keys) => edit({ type: String(Array.from(keys)[0] ?? "") as SegmentDraft["type"] })}
        >
          {DEFAULT_TYPES.map((t) => (
            <SelectItem key={t.key}>{t.label}</SelectItem>
          ))}
        </Select>
        <Input
          size="sm"
          label="备注"
          className="col-span-2"
          value={draft.note}
          onValueChange={(note) => edit({ note })}
          {...noteLimit.props}
        />
      </div>
      <div className="flex justify-end gap-2">
        <Button
          size="sm"
          color="primary"
          variant="flat"
          isLoading={actions.saving}
          isDisabled={nameLimit.over || noteLimit.over}
          onPress={() => actions.save(segmentEditOf(s, draft))}
        >
          保存
        </Button>
        {archived ? (
          <Button
            size="sm"
            variant="flat"
            isLoading={actions.changingStatus}
            onPress={() => actions.setStatus("active")}
          >
            恢复
          </Button>
        ) : (
          <Button
            size="sm"
            variant="flat"
            color="warning"
            isLoading={actions.changingStatus}
            onPress={() => actions.setStatus("archived")}
          >
            归档
          </Button>
        )}
      </div>
    </section>
  );
}

/** The drawer's body, mounted while it is open: its alert and drafts start afresh on each opening. */
function SegmentList({ segments }: { segments: Segment[] }) {
  const outcome = useAlertPair();
  return (
    <DrawerBody className="flex flex-col gap-4 pb-6">
      <AlertPair {...outcome.props} />
      {segments.length === 0 ? (
        <p className="text-sm text-default-500">还没有号段。在发码表单「新建号段」后,这里可管理。</p>
      ) : null}
      {segments.map((s) => (
        <SegmentRow key={s.prefix} segment={s} outcome={outcome} />
      ))}
    </DrawerBody>
  );
}

export function SegmentDrawer({ isOpen, onClose, segments }: SegmentDrawerProps) {
  return (
    <Drawer isOpen={isOpen} onOpenChange={(open) => !open && onClose()} size="lg" placement="right">
      <DrawerContent>
        <DrawerHeader className="flex flex-col gap-1">
          <span>管理号段</span>
          <span className="text-xs font-normal text-default-500">
            改名 · 设默认用途 · 归档(归档后停止发码,不可删——已印码永久)
          </span>
        </DrawerHeader>
        <SegmentList segments={segments} />
      </DrawerContent>
    </Drawer>
  );
}
