import { Alert, Button, Chip, Skeleton, Tab, Tabs, Tooltip } from "@heroui/react";
import { ArrowRight } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import type { Playbook } from "@/api/campaigns";
import { AlertPair, Card, PageFrame, StateView, errorText } from "@/kit";
import { categoryOf, playbookCategories } from "./campaign-logic";
import { PlaybookDialog } from "./PlaybookDialog";
import { usePlaybooks } from "./useCampaigns";

const ALL = "__all__";

function PlaybookCard({ pb, onUse }: { pb: Playbook; onUse: () => void }) {
  const params = pb.params ?? [];
  return (
    <Card title={pb.name}>
      <div className="flex h-full flex-col gap-3">
        <div className="flex flex-wrap gap-2">
          <Tooltip content={params.length ? `参数:${params.map((p) => p.label).join("、")}` : "无参数"}>
            <Chip size="sm" variant="flat" color="primary" tabIndex={0}>{`${params.length} 参数`}</Chip>
          </Tooltip>
          <Chip size="sm" variant="bordered">
            {categoryOf(pb)}
          </Chip>
        </div>
        <p className="line-clamp-3 text-sm text-default-600">{pb.description}</p>
        <div>
          <Button size="sm" color="primary" variant="flat" onPress={onUse}>
            用此玩法建活动
          </Button>
        </div>
      </div>
    </Card>
  );
}

export default function PlaybooksPage() {
  const navigate = useNavigate();
  const query = usePlaybooks();
  const [tab, setTab] = useState(ALL);
  const [using, setUsing] = useState<Playbook | null>(null);
  const [created, setCreated] = useState<string | null>(null);
  const [hideError, setHideError] = useState(false);
  const list = query.data ?? [];
  const categories = playbookCategories(list);
  const shown = tab === ALL ? list : list.filter((pb) => categoryOf(pb) === tab);

  return (
    <PageFrame
      title="玩法库"
      description="选一个营销玩法,填可视化参数即可一键建活动(无需手写规则)。G 域 M7。"
      actions={
        <Button variant="flat" endContent={<ArrowRight size={14} />} onPress={() => navigate("/campaigns")}>
          去活动管理
        </Button>
      }
    >
      {created ? (
        <Alert
          color="success"
          title="已建活动草稿"
          description={`活动 ${created} 已创建为草稿,去活动管理可调整规则并上线。`}
          isClosable
          onClose={() => setCreated(null)}
          endContent={
            <Button size="sm" color="success" variant="flat" onPress={() => navigate("/campaigns")}>
              去管理/上线
            </Button>
          }
        />
      ) : null}
      {query.isError && !hideError ? (
        <AlertPair error={errorText(query.error)} onClose={() => setHideError(true)} />
      ) : null}
      {query.isPending ? (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3" aria-label="加载玩法" aria-busy>
          {Array.from({ length: 6 }, (_, i) => (
            <Skeleton key={i} className="h-40 rounded-xl" />
          ))}
        </div>
      ) : query.isError ? (
        // The banner says why; this says nothing is shown for want of an answer, and offers another try.
        <StateView state="error" onRetry={() => void query.refetch()} />
      ) : list.length === 0 ? (
        <StateView state="empty" emptyTitle="暂无玩法" emptyHint="暂时没有可用的营销玩法,稍后再来看看。" />
      ) : (
        <>
          {categories.length > 1 ? (
            <Tabs
              aria-label="玩法分类"
              variant="light"
              radius="full"
              selectedKey={tab}
              onSelectionChange={(k) => setTab(String(k))}
            >
              <Tab key={ALL} title={`全部(${list.length})`} />
              {categories.map((c) => (
                <Tab key={c.name} title={`${c.name}(${c.count})`} />
              ))}
            </Tabs>
          ) : null}
          {shown.length === 0 ? (
            <StateView state="empty" emptyTitle="该分类暂无玩法" emptyHint="切换其他分类看看。" />
          ) : (
            <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
              {shown.map((pb) => (
                <PlaybookCard key={pb.id} pb={pb} onUse={() => setUsing(pb)} />
              ))}
            </div>
          )}
        </>
      )}
      <PlaybookDialog
        playbook={using}
        onClose={() => setUsing(null)}
        onCreated={(id) => {
          setUsing(null);
          setCreated(id);
        }}
      />
    </PageFrame>
  );
}
