import { Button, Chip, Skeleton } from "@heroui/react";
import { Activity, Download, Gauge, Layers, Lightbulb, ShieldCheck } from "lucide-react";
import { Link } from "react-router";
import type { CountMap, Insight, LivePulse, MatchRate, PeriodOverview } from "../../api/reports";
import { Card, StatTile, localTime, yuanFromCents } from "../../kit";
import { ChangeChip } from "./ChangeChip";
import { CODE_STATUS_ORDER, VERDICT_ORDER, channelLabel, distribution, grouped, sumOf } from "./logic";

// ---- match rate ------------------------------------------------------------------

export function MatchRateCard({
  current,
  previous,
  onExport,
}: {
  current: MatchRate | null;
  previous: MatchRate | null;
  onExport: () => void;
}) {
  const pct = current ? Math.round(current.matchRate * 1000) / 10 : 0;
  const r = 52;
  const circumference = 2 * Math.PI * r;
  return (
    <Card
      title="回灌匹配率"
      icon={<Gauge size={16} />}
      actions={
        <Button size="sm" variant="flat" startContent={<Download size={14} />} onPress={onExport}>
          导出匹配率 CSV
        </Button>
      }
    >
      {!current ? (
        <div className="flex flex-col items-center gap-3">
          <Skeleton className="h-32 w-32 rounded-full" />
          <Skeleton className="h-4 w-24 rounded" />
        </div>
      ) : (
        <div className="flex flex-col items-center gap-2" data-testid="match-rate">
          <svg width={132} height={132} viewBox="0 0 132 132" role="img" aria-label={`匹配率 ${pct.toFixed(1)}%`}>
            <circle cx={66} cy={66} r={r} fill="none" stroke="hsl(var(--heroui-default-100))" strokeWidth={12} />
            <circle
              cx={66}
              cy={66}
              r={r}
              fill="none"
              stroke="#db2777"
              strokeWidth={12}
              strokeLinecap="round"
              strokeDasharray={`${(Math.min(100, Math.max(0, pct)) / 100) * circumference} ${circumference}`}
              transform="rotate(-90 66 66)"
            />
            <text x={66} y={72} textAnchor="middle" className="fill-foreground font-mono text-xl font-bold">
              {pct.toFixed(1)}%
            </text>
          </svg>
          <div className="text-sm text-default-600">
            {grouped(current.matched)}/{grouped(current.sent)} 已匹配
          </div>
          {previous ? (
            <ChangeChip current={pct} previous={Math.round(previous.matchRate * 1000) / 10} absolute unit="pp" />
          ) : null}
        </div>
      )}
    </Card>
  );
}

// ---- live pulse ------------------------------------------------------------------

export function LivePulseCard({ live }: { live: LivePulse | null }) {
  return (
    <Card
      title="实时脉冲"
      icon={<Activity size={16} />}
      actions={
        <Chip size="sm" variant="flat" color="success">
          实时 · 不随筛选
        </Chip>
      }
    >
      <div className="grid grid-cols-2 gap-3">
        <StatTile label="近 1 小时事件" tone="primary" value={live ? grouped(sumOf(live.last1h)) : "—"} />
        <StatTile label="近 24 小时事件" value={live ? grouped(sumOf(live.last24h)) : "—"} />
      </div>
      <div className="mt-4 text-xs font-medium text-default-500">最近扫码</div>
      {!live ? (
        <div className="mt-2 flex flex-col gap-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-5 rounded" />
          ))}
        </div>
      ) : live.recentScans.length === 0 ? (
        <div className="py-6 text-center text-sm text-default-500">
          <div className="font-medium text-foreground">暂无扫码</div>
          <div className="text-xs">有人扫码后会实时出现在这里。</div>
        </div>
      ) : (
        <ul className="mt-2 flex flex-col gap-1" aria-label="最近扫码">
          {live.recentScans.slice(0, 12).map((s, i) => (
            <li key={`${s.token}-${s.ts}-${i}`} className="flex items-center gap-2 text-xs">
              <span className="min-w-0 flex-1 truncate font-mono" title={s.token}>
                {s.token}
              </span>
              <Chip size="sm" variant="flat">
                {channelLabel(s.channel)}
              </Chip>
              <span className="shrink-0 text-default-500">{localTime(s.ts)}</span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}

// ---- distributions ---------------------------------------------------------------

const BAR_COLOR: Record<string, string> = {
  default: "hsl(var(--heroui-default-400))",
  primary: "hsl(var(--heroui-primary))",
  secondary: "hsl(var(--heroui-secondary))",
  success: "hsl(var(--heroui-success))",
  warning: "hsl(var(--heroui-warning))",
  danger: "hsl(var(--heroui-danger))",
};

function Distribution({
  title,
  counts,
  order,
  empty,
}: {
  title: string;
  counts: CountMap | undefined;
  order: readonly string[];
  empty: string;
}) {
  const { rows } = distribution(counts, order);
  return (
    <div className="flex flex-col gap-2">
      <div className="text-xs font-medium text-default-500">{title}</div>
      {rows.length === 0 ? (
        <div className="py-4 text-sm text-default-500">{empty}</div>
      ) : (
        <ul className="flex flex-col gap-2" aria-label={title}>
          {rows.map((r) => (
            <li key={r.key} className="flex items-center gap-2 text-sm">
              <span className="w-14 shrink-0 truncate">{r.label}</span>
              <div className="h-2 flex-1 overflow-hidden rounded-full bg-default-100">
                <div
                  className="h-full rounded-full"
                  style={{ width: `${r.share}%`, backgroundColor: BAR_COLOR[r.color] }}
                />
              </div>
              <span className="w-14 shrink-0 text-right font-mono text-xs text-default-500">{r.share.toFixed(1)}%</span>
              <span className="w-12 shrink-0 text-right font-mono text-xs">{grouped(r.count)}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function DistributionsCard({ overview }: { overview: PeriodOverview }) {
  return (
    <Card title="验真裁决(本期)/ 码状态(截至今日)" icon={<ShieldCheck size={16} />}>
      <div className="grid gap-6 md:grid-cols-2">
        <Distribution
          title="验真裁决(本期)"
          counts={overview.period.verifications?.byVerdict}
          order={VERDICT_ORDER}
          empty="本期暂无验真记录"
        />
        <Distribution
          title="码状态(截至今日)"
          counts={overview.cumulative.codes.byStatus}
          order={CODE_STATUS_ORDER}
          empty="暂无发码"
        />
      </div>
    </Card>
  );
}

// ---- insights -----------------------------------------------------------------------

const INSIGHT_LINKS: Record<string, { label: string; href: string }> = {
  new_profiles: { label: "看画像", href: "/profiles" },
  match_rate: { label: "配置回灌", href: "/credentials" },
  top_channel: { label: "看小票", href: "/receipts" },
};

export function InsightsCard({ insights }: { insights: Insight[] | null }) {
  return (
    <Card title="AI 洞察" icon={<Lightbulb size={16} />}>
      {!insights ? (
        <div className="flex flex-col gap-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-5 rounded" />
          ))}
        </div>
      ) : insights.length === 0 ? (
        <div className="py-6 text-center text-sm text-default-500">
          <div className="font-medium text-foreground">暂无洞察</div>
          <div className="text-xs">数据累积后自动生成确定性洞察(免 LLM)。</div>
        </div>
      ) : (
        <ul className="flex flex-col gap-2 text-sm" aria-label="AI 洞察">
          {insights.map((i, k) => {
            const link = INSIGHT_LINKS[i.kind];
            return (
              <li key={`${i.kind}-${k}`} className="flex gap-2">
                <span className="text-primary">·</span>
                <span className="flex-1 text-default-700">
                  {i.text}
                  {link ? (
                    <Link to={link.href} className="ml-2 text-primary hover:underline">
                      {link.label}
                    </Link>
                  ) : null}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}

// ---- cross-domain tiles ------------------------------------------------------------

function FlowTile({
  label,
  current,
  previous,
  onOpen,
}: {
  label: string;
  current: number;
  previous: number;
  onOpen?: () => void;
}) {
  const body = (
    <>
      <div className="text-xs text-default-500">{label}</div>
      <div className="flex items-center justify-between gap-2">
        <span className="font-mono text-lg font-bold">{grouped(current)}</span>
        <ChangeChip current={current} previous={previous} compact />
      </div>
    </>
  );
  const cls = "flex flex-col gap-1 rounded-lg bg-default-50 p-3 text-left";
  return onOpen ? (
    <button type="button" className={`${cls} hover:bg-default-100`} onClick={onOpen}>
      {body}
    </button>
  ) : (
    <div className={cls}>{body}</div>
  );
}

export function DomainsCard({
  overview,
  days,
  go,
}: {
  overview: PeriodOverview;
  days: number;
  go: (href: string) => void;
}) {
  const { period, previous, cumulative } = overview;
  const flows: Array<[string, number, number, string | undefined]> = [
    ["本期小票", sumOf(period.receipts?.byStatus), sumOf(previous.receipts?.byStatus), "/receipts"],
    ["本期兑换", sumOf(period.redemptions?.byStatus), sumOf(previous.redemptions?.byStatus), undefined],
    ["本期广告回灌", sumOf(period.conversions?.byStatus), sumOf(previous.conversions?.byStatus), "/credentials"],
    ["本期保修登记", period.registrations ?? 0, previous.registrations ?? 0, undefined],
    ["本期新增分群", period.newSegments ?? 0, previous.newSegments ?? 0, "/profiles"],
  ];
  return (
    <Card title="各域聚合" icon={<Layers size={16} />}>
      <div className="text-xs font-medium text-default-500">本期流量(环比前 {days} 天)</div>
      <div className="mt-2 grid grid-cols-2 gap-2 md:grid-cols-5">
        {flows.map(([label, cur, prev, href]) => (
          <FlowTile
            key={label}
            label={label}
            current={cur}
            previous={prev}
            onOpen={href ? () => go(href) : undefined}
          />
        ))}
      </div>
      <div className="mt-4 text-xs font-medium text-default-500">存量快照(截至今日)</div>
      <div className="mt-2 grid grid-cols-2 gap-2">
        <StatTile label="活动数" value={grouped(cumulative.campaigns ?? 0)} />
        <StatTile
          label="礼品卡在外余额"
          value={`${grouped(cumulative.giftCards?.outstandingBalance ?? 0)} 分`}
          hint={`合 ${yuanFromCents(cumulative.giftCards?.outstandingBalance ?? 0)}`}
        />
      </div>
    </Card>
  );
}
