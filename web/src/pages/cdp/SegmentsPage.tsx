import {
  Button,
  Chip,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerFooter,
  DrawerHeader,
  Input,
  Skeleton,
} from "@heroui/react";
import { useState } from "react";
import type { AudienceSegment } from "@/api/audienceSegments";
import { AlertPair, Card, PageFrame, StateView, errorText, useAlertPair, useConfirm } from "@/kit";
import { RuleEditor } from "./RuleEditor";
import { EMPTY_DRAFT, draftFromRules, ruleSummary, rulesToRequest, type RuleDraft } from "./segment-logic";
import { useSegmentActions, useSegmentList } from "./useSegments";

const DESCRIPTION = "可视化标签 + 属性条件建分群 → 物化看命中数 → 改规则重物化 → 引用到营销/受众。J 域 M9。";

type Actions = ReturnType<typeof useSegmentActions>;

function EditForm({ segment, actions, onClose }: { segment: AudienceSegment; actions: Actions; onClose: () => void }) {
  const [name, setName] = useState(segment.name);
  const [draft, setDraft] = useState<RuleDraft>(() => draftFromRules(segment.rules));
  const rules = rulesToRequest(draft);
  return (
    <>
      <DrawerHeader className="flex flex-col gap-1">
        <span>改规则</span>
        <span className="text-xs font-normal text-default-500">改后旧物化失效,保存即自动重物化。</span>
      </DrawerHeader>
      <DrawerBody className="flex flex-col gap-3">
        <Input variant="bordered" size="sm" label="分群名" value={name} onValueChange={setName} />
        <RuleEditor value={draft} onChange={setDraft} />
        <p className="text-xs text-default-600">{`预览:${ruleSummary(rules)}`}</p>
      </DrawerBody>
      <DrawerFooter>
        <Button variant="light" onPress={onClose}>
          取消
        </Button>
        <Button
          color="primary"
          isDisabled={!name.trim()}
          isLoading={actions.save.busy}
          onPress={() => void actions.save.perform({ id: segment.id, body: { name: name.trim(), rules } })}
        >
          保存并重物化
        </Button>
      </DrawerFooter>
    </>
  );
}

export default function SegmentsPage() {
  const list = useSegmentList();
  const banner = useAlertPair();
  const [name, setName] = useState("");
  const [draft, setDraft] = useState<RuleDraft>(EMPTY_DRAFT);
  const [editing, setEditing] = useState<AudienceSegment | null>(null);
  const { confirm, dialog } = useConfirm();
  const actions = useSegmentActions(banner, {
    created: () => {
      setName("");
      setDraft(EMPTY_DRAFT);
    },
    saved: () => setEditing(null),
  });
  const segments = list.data ?? [];
  const rules = rulesToRequest(draft);

  const remove = async (s: AudienceSegment) => {
    const ok = await confirm({
      title: "删除分群",
      body: `将归档「${s.name}」。引用它的营销/受众会失去该分群,操作不可恢复。`,
      tone: "danger",
      confirmText: "删除分群",
    });
    if (ok) await actions.remove.perform(s);
  };

  return (
    <PageFrame title="分群 / 打标" description={DESCRIPTION}>
      {dialog}
      <AlertPair {...banner.props} />
      <div className="grid gap-4 lg:grid-cols-2">
        <Card title="新建分群" accent>
          <div className="flex flex-col gap-3">
            <Input variant="bordered" size="sm" label="分群名" value={name} onValueChange={setName} />
            <RuleEditor value={draft} onChange={setDraft} />
            <p className="text-xs text-default-600">{`预览:${ruleSummary(rules)}`}</p>
            <div>
              <Button
                color="primary"
                isDisabled={!name.trim()}
                isLoading={actions.create.busy}
                onPress={() => void actions.create.perform({ name: name.trim(), rules })}
              >
                创建分群
              </Button>
            </div>
          </div>
        </Card>
        <Card title={list.isSuccess ? `分群列表(${segments.length})` : "分群列表"}>
          {list.isPending ? (
            <div className="flex flex-col gap-3" aria-label="加载分群" aria-busy>
              {[0, 1, 2].map((i) => (
                <Skeleton key={i} className="h-10 rounded-lg" />
              ))}
            </div>
          ) : list.isError ? (
            <StateView state="error" errorMessage={errorText(list.error)} onRetry={() => void list.refetch()} />
          ) : segments.length === 0 ? (
            <StateView state="empty" emptyTitle="还没有分群" emptyHint="用左侧可视化规则建第一个分群。" />
          ) : (
            <ul className="flex flex-col divide-y divide-divider" aria-label="分群">
              {segments.map((s) => (
                <li key={s.id} aria-label={s.name} className="flex flex-col gap-2 py-3">
                  <div className="flex items-center justify-between gap-2">
                    <span className="font-medium">{s.name}</span>
                    {typeof s.memberCount === "number" ? (
                      <Chip size="sm" color="primary" variant="flat">{`${s.memberCount} 人`}</Chip>
                    ) : (
                      <Chip size="sm" variant="flat">
                        未物化
                      </Chip>
                    )}
                  </div>
                  <p className="text-xs text-default-500">{ruleSummary(s.rules)}</p>
                  <div className="flex flex-wrap gap-2">
                    <Button
                      size="sm"
                      variant="flat"
                      color="primary"
                      onPress={() => void actions.materialize.perform(s)}
                    >
                      物化(算命中数)
                    </Button>
                    <Button size="sm" variant="flat" onPress={() => setEditing(s)}>
                      改规则
                    </Button>
                    <Button size="sm" variant="light" color="danger" onPress={() => void remove(s)}>
                      删除分群
                    </Button>
                  </div>
                </li>
              ))}
            </ul>
          )}
        </Card>
      </div>
      <Drawer isOpen={editing !== null} onClose={() => setEditing(null)} placement="right" size="md">
        <DrawerContent>
          {editing ? (
            <EditForm key={editing.id} segment={editing} actions={actions} onClose={() => setEditing(null)} />
          ) : null}
        </DrawerContent>
      </Drawer>
    </PageFrame>
  );
}
