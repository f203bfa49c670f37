import { Button, Chip, CircularProgress, Input, Select, SelectItem, Tab, Tabs } from "@heroui/react";
import { useState } from "react";
import type { DataQuality, IntentKind, Profile } from "@/api/profiles";
import { MiniBarChart, StateView, errorText, formatTime, localTime, useAlertPair, useConfirm } from "@/kit";
import {
  INTENT_KINDS,
  checkText,
  consentDisplay,
  displayKey,
  intentLabel,
  isRfmTag,
  qualityVerdict,
  rfmBars,
} from "./profile-logic";
import { useProfileActions, useProfileDetail } from "./useProfiles";

type Query<T> = { data?: T; error: unknown; isPending: boolean; isError: boolean; refetch: () => unknown };

/** A block's own failure with 重试; what the other reads brought stays on screen. */
function Block<T>({ query, children }: { query: Query<T>; children: (data: T) => React.ReactNode }) {
  if (query.isError)
    return <StateView state="error" errorMessage={errorText(query.error)} onRetry={() => void query.refetch()} />;
  if (query.isPending || query.data === undefined) return <StateView state="loading" />;
  return <>{children(query.data)}</>;
}

function Field({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-xs font-semibold text-default-600">{label}</span>
      <div className="flex flex-wrap gap-1.5 text-sm">{children}</div>
    </div>
  );
}

function Identity({ p }: { p: Profile }) {
  const keys = Object.entries(p.keys ?? {});
  const consent = consentDisplay(p.attrs.consent);
  const risk = p.attrs.riskTags ?? [];
  return (
    <div className="flex flex-col gap-4">
      <Field label="强标识 keys">
        {keys.length === 0 ? "无" : keys.map(([k, v]) => <Chip key={k} size="sm" variant="flat">{`${k}: ${v}`}</Chip>)}
      </Field>
      {risk.length ? (
        <Field label="风险标签">
          {risk.map((t) => (
            <Chip key={t} size="sm" color="danger" variant="flat" className="text-danger-700">
              {t}
            </Chip>
          ))}
        </Field>
      ) : null}
      <Field label="广告回灌同意(opt-out 状态)">
        <Chip size="sm" variant="bordered" color={consent.color}>
          {consent.label}
        </Chip>
      </Field>
      <div className="grid grid-cols-2 gap-3 text-sm">
        <Field label="首见">{formatTime(p.firstSeen)}</Field>
        <Field label="最近">{formatTime(p.lastSeen)}</Field>
      </div>
    </div>
  );
}

function Quality({ q }: { q: DataQuality | undefined }) {
  if (!q) return <p className="text-sm text-default-500">尚未验证。点击验证邮箱可达性 / 手机存在性。</p>;
  if (q.status === "error") {
    return (
      <div className="flex flex-col gap-1 text-sm">
        <p>校验服务暂不可用,本次未评分。</p>
        <p className="text-xs text-default-500">{`检测于 ${formatTime(q.checkedAt)}`}</p>
      </div>
    );
  }
  const verdict = qualityVerdict(q);
  return (
    <div className="flex flex-col gap-3 text-sm">
      <div className="flex items-center gap-3">
        <CircularProgress
          size="lg"
          value={q.qualityScore ?? 0}
          color={verdict.color === "default" ? "default" : (verdict.color as "success" | "warning" | "danger")}
          showValueLabel
          formatOptions={{ style: "decimal" }}
          aria-label="质量分"
        />
        <div className="flex flex-col">
          <Chip size="sm" variant="bordered" color={verdict.color}>
            {verdict.label}
          </Chip>
          <span className="text-xs text-default-500">满分 100 · 越高越可信</span>
        </div>
      </div>
      <ul className="flex flex-col gap-1">
        <li>{`邮箱可达性:${checkText(q.checks?.email?.deliverable)}`}</li>
        <li>{`手机存在性:${checkText(q.checks?.phone?.exists)}`}</li>
        <li>{`WhatsApp 注册:${checkText(q.checks?.whatsapp?.registered)}`}</li>
      </ul>
      {q.invalidContact ? <p className="text-danger">强联系方式无效 —— 已喂入风控信号。</p> : null}
      <p className="text-xs text-default-500">{`检测于 ${formatTime(q.checkedAt)}`}</p>
    </div>
  );
}

export function ProfileDetail({ id, banner }: { id: string; banner: ReturnType<typeof useAlertPair> }) {
  const q = useProfileDetail(id);
  const a = useProfileActions(id, banner);
  const { confirm, dialog } = useConfirm();
  const [tag, setTag] = useState("");
  const [kind, setKind] = useState<IntentKind>("wishlist");
  const [value, setValue] = useState("");

  const unmerge = async (child: { id: string; keys: Record<string, string> }) => {
    const ok = await confirm({
      title: "拆分误合的子画像",
      body: `将「${displayKey(child.keys)}」从当前主画像拆出,恢复为独立主画像。归并关系会被改写,已回收的强标识会归还。`,
      confirmText: "确认拆分",
      tone: "warning",
    });
    if (ok) await a.unmerge.perform(child.id);
  };

  return (
    <>
      {dialog}
      <Tabs aria-label="画像详情" size="sm">
        <Tab key="identity" title="标识">
          <Block query={q.profile}>{(p) => <Identity p={p} />}</Block>
        </Tab>
        <Tab key="tags" title="标签·RFM">
          <div className="flex flex-col gap-4">
            <Block query={q.tags}>
              {(tags) => {
                const bars = rfmBars(tags);
                return (
                  <>
                    <div className="flex flex-wrap gap-1.5" aria-label="标签">
                      {tags.length === 0 ? <span className="text-sm text-default-500">暂无标签</span> : null}
                      {tags.map((t) => (
                        <Chip
                          key={t}
                          size="sm"
                          variant="flat"
                          color={isRfmTag(t) ? "secondary" : "default"}
                          onClose={() => void a.removeTag.perform(t)}
                        >
                          {t}
                        </Chip>
                      ))}
                    </div>
                    {bars.length ? (
                      <div className="flex flex-col gap-1">
                        <span className="text-xs text-default-600">RFM 维度分布(R 近度 / F 频度 / M 金额)</span>
                        <MiniBarChart data={bars} showLabels />
                      </div>
                    ) : null}
                  </>
                );
              }}
            </Block>
            <div className="flex items-end gap-2">
              <Input variant="bordered" size="sm" label="新标签" value={tag} onValueChange={setTag} />
              <Button
                size="sm"
                color="primary"
                isDisabled={!tag.trim()}
                onPress={async () => {
                  if ((await a.addTag.perform(tag.trim())) !== undefined) setTag("");
                }}
              >
                打标
              </Button>
              <Button
                size="sm"
                variant="flat"
                isLoading={a.refreshRfm.busy}
                onPress={() => void a.refreshRfm.perform()}
              >
                刷新 RFM
              </Button>
            </div>
          </div>
        </Tab>
        <Tab key="merges" title="归并轨">
          <Block query={q.merges}>
            {(m) => (
              <div className="flex flex-col gap-4 text-sm">
                <span className="text-xs font-semibold text-default-600">当前合并进本画像的子画像(可拆分误合)</span>
                {m.mergedIn.length === 0 ? <p className="text-default-500">无合并子画像</p> : null}
                <ul className="flex flex-col gap-2">
                  {m.mergedIn.map((c) => (
                    <li key={c.id} className="flex items-center justify-between gap-2">
                      <span>
                        {displayKey(c.keys)} <span className="font-mono text-xs text-default-500">{c.id}</span>
                      </span>
                      <Button size="sm" variant="flat" color="warning" onPress={() => void unmerge(c)}>
                        拆分
                      </Button>
                    </li>
                  ))}
                </ul>
                {m.log.length ? (
                  <div className="flex flex-col gap-1">
                    <span className="text-xs font-semibold text-default-600">合并/拆分日志</span>
                    <ul className="flex flex-col gap-1 text-xs">
                      {m.log.map((l) => (
                        <li key={l.id}>
                          {`${l.reason === "manual_unmerge" ? "拆分" : "合并"} ${l.fromProfile.slice(0, 8)} → ${l.intoProfile.slice(0, 8)} ${localTime(l.ts)}`}
                        </li>
                      ))}
                    </ul>
                  </div>
                ) : null}
              </div>
            )}
          </Block>
        </Tab>
        <Tab key="quality" title="数据质量">
          <div className="flex flex-col gap-3">
            <Block query={q.profile}>{(p) => <Quality q={p.attrs.dataQuality} />}</Block>
            <div>
              <Button size="sm" variant="flat" isLoading={a.verify.busy} onPress={() => void a.verify.perform()}>
                验证数据质量
              </Button>
            </div>
          </div>
        </Tab>
        <Tab key="intent" title="弱意图">
          <div className="flex flex-col gap-3">
            <Block query={q.intents}>
              {(list) => (
                <div className="flex flex-wrap gap-1.5">
                  {list.length === 0 ? <span className="text-sm text-default-500">暂无意图</span> : null}
                  {list.map((i, k) => (
                    <Chip key={k} size="sm" variant="flat">{`${intentLabel(i.kind)}: ${i.value}`}</Chip>
                  ))}
                </div>
              )}
            </Block>
            <div className="flex items-end gap-2">
              <Select
                variant="bordered"
                size="sm"
                label="类型"
                className="w-40"
                selectedKeys={[kind]}
                disallowEmptySelection
                onSelectionChange={(keys) => setKind(String(Array.from(keys)[0] ?? kind) as IntentKind)}
              >
                {INTENT_KINDS.map((k) => (
                  <SelectItem key={k.key}>{k.label}</SelectItem>
                ))}
              </Select>
              <Input variant="bordered" size="sm" label="值(SKU/商品)" value={value} onValueChange={setValue} />
              <Button
                size="sm"
                color="primary"
                isDisabled={!value.trim()}
                onPress={async () => {
                  if ((await a.addIntent.perform({ kind, value: value.trim() })) !== undefined) setValue("");
                }}
              >
                添加
              </Button>
            </div>
          </div>
        </Tab>
      </Tabs>
    </>
  );
}
