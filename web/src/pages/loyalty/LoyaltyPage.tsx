import { Tab, Tabs } from "@heroui/react";
import { Award } from "lucide-react";
import { Card, MiniBarChart, PageFrame, StatTile } from "@/kit";
import { CatalogTab } from "./CatalogTab";
import { EarnTab } from "./EarnTab";
import { GiftCardTab } from "./GiftCardTab";
import { sumCounts } from "./loyalty-logic";
import { useOverview } from "./useLoyalty";
import { useQuery } from "@tanstack/react-query";
import { loyaltyQueries } from "@/api/loyalty";

const DESCRIPTION = "积分体系总览 · 赚分动作 · 兑换商城(改价/上下架)· 礼品卡(发卡/查/送达)。H 域 M10。";

const dash = (v: number | undefined) => (v === undefined ? "—" : String(v));

function Overview() {
  const { points, reports } = useOverview();
  // The tabs read the same lists: one request each.
  const earn = useQuery(loyaltyQueries.earnActions());
  const catalog = useQuery(loyaltyQueries.catalog());
  const p = points.data;
  const giftCards = reports.data?.giftCards;
  const redemptions = reports.data?.redemptions?.byStatus;
  const outstanding = giftCards?.outstandingBalance;
  return (
    <Card title="积分体系总览" icon={<Award size={16} />} accent>
      <div className="grid grid-cols-2 gap-4 md:grid-cols-4 xl:grid-cols-7">
        <StatTile label="累计发放积分" value={dash(p?.totalIssued)} hint="历史发放总额" tone="primary" />
        <StatTile label="累计兑换积分" value={dash(p?.totalRedeemed)} hint="历史兑换总额" />
        <StatTile label="流通中积分" value={dash(p?.net)} hint="发放 − 兑换 净额" tone="success" />
        <StatTile
          label="在架标的"
          value={dash(catalog.data?.filter((i) => i.enabled).length)}
          hint={catalog.data ? `共 ${catalog.data.length} 个` : undefined}
          tone="primary"
        />
        <StatTile
          label="赚分动作"
          value={dash(earn.data?.filter((a) => a.enabled).length)}
          hint={earn.data ? `共 ${earn.data.length} 个` : undefined}
        />
        <StatTile
          label="礼品卡发出"
          value={dash(sumCounts(giftCards?.byStatus))}
          hint={outstanding !== undefined ? `未结 ${outstanding} 分` : "需总览数据"}
        />
        <StatTile label="已兑换" value={dash(sumCounts(redemptions))} hint="兑换记录数" />
      </div>
      {redemptions ? (
        <div className="mt-4">
          <div className="mb-2 text-xs text-default-500">兑换分布(按状态)</div>
          <MiniBarChart
            data={Object.entries(redemptions).map(([label, value]) => ({ label, value }))}
            showLabels
            emptyHint="暂无兑换记录"
          />
        </div>
      ) : null}
    </Card>
  );
}

export default function LoyaltyPage() {
  return (
    <PageFrame title="忠诚 / 会员配置" description={DESCRIPTION}>
      <Overview />
      <Card title="会员配置">
        <Tabs aria-label="会员配置" variant="underlined">
          <Tab key="earn" title="赚分动作">
            <EarnTab />
          </Tab>
          <Tab key="catalog" title="兑换商城">
            <CatalogTab />
          </Tab>
          <Tab key="gift" title="礼品卡">
            <GiftCardTab />
          </Tab>
        </Tabs>
      </Card>
    </PageFrame>
  );
}
