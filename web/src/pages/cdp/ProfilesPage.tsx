import { Input } from "@heroui/react";
import { Search } from "lucide-react";
import { useState } from "react";
import { AlertPair, Card, PageFrame, StateView, errorText, useAlertPair } from "@/kit";
import { ProfileDetail } from "./ProfileDetail";
import { displayKey, matchesProfile } from "./profile-logic";
import { useProfileList } from "./useProfiles";

export default function ProfilesPage() {
  const list = useProfileList();
  const banner = useAlertPair();
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState<string | null>(null);
  const profiles = list.data ?? [];
  const shown = profiles.filter((p) => matchesProfile(p, query));

  return (
    <PageFrame title="画像 / CDP" description="跨轨归并后的统一主画像。弱意图标签供再营销;数据质量验证供风控。">
      <AlertPair {...banner.props} />
      {list.isPending ? (
        <StateView state="loading" loadingLabel="加载画像…" />
      ) : (
        <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
          <Card title={list.isSuccess ? `主画像(${profiles.length})` : "主画像"}>
            {list.isError ? (
              <StateView state="error" errorMessage={errorText(list.error)} onRetry={() => void list.refetch()} />
            ) : profiles.length === 0 ? (
              <StateView
                state="empty"
                emptyTitle="还没有画像"
                emptyHint="扫码/小票/保修采集到第一方身份后,统一主画像会出现在这里。"
              />
            ) : (
              <div className="flex flex-col gap-3">
                <Input
                  variant="bordered"
                  size="sm"
                  aria-label="搜身份键 / 标签 / ID"
                  placeholder="搜身份键 / 标签 / ID"
                  startContent={<Search size={14} />}
                  isClearable
                  value={query}
                  onValueChange={setQuery}
                  onClear={() => setQuery("")}
                />
                {shown.length === 0 ? (
                  <p className="text-sm text-default-500">{`没有匹配「${query}」的画像`}</p>
                ) : (
                  <ul className="flex max-h-[60vh] flex-col gap-1 overflow-auto" aria-label="主画像">
                    {shown.map((p) => (
                      <li key={p.id}>
                        <button
                          type="button"
                          aria-current={p.id === selected ? "true" : undefined}
                          className={`flex w-full flex-col rounded-lg px-3 py-2 text-left hover:bg-default-100 ${p.id === selected ? "bg-primary-50" : ""}`}
                          onClick={() => {
                            banner.clear();
                            setSelected(p.id);
                          }}
                        >
                          <span className="truncate text-sm">{displayKey(p.keys)}</span>
                          <span className="font-mono text-xs text-default-500">{p.id}</span>
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
              </div>
            )}
          </Card>
          <Card title="画像详情">
            {selected ? (
              <ProfileDetail key={selected} id={selected} banner={banner} />
            ) : (
              <StateView
                state="empty"
                emptyTitle="选择一个画像"
                emptyHint="从左侧选择一个主画像,查看标识、标签 RFM、归并轨、数据质量与弱意图。"
              />
            )}
          </Card>
        </div>
      )}
    </PageFrame>
  );
}
