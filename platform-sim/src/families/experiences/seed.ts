// Demo data of the experience family: the built-in templates (the same for
// every enterprise), and the demo enterprise's experiences and monetization
// ad units (the domains they lead to are seeded in the integrations' allowlist).
import type { AdUnitWire, ExperienceTemplate, ExperienceTree } from "../../../../contract/experiences.ts";
import { DAY, HOUR, type SeedContext } from "../../state.ts";
import type { ExperienceRecord, OrgExperiences } from "./store.ts";

export const TEMPLATES: readonly ExperienceTemplate[] = [
  {
    id: "tpl_genuine_repurchase",
    name: "正品验真 + 复购",
    category: "复购",
    locale: "zh-CN",
    tree: {
      nodes: [
        { id: "n_t1text01", type: "Text", props: { text: "正品验真 · 感谢购买" } },
        {
          id: "n_t1disc01",
          type: "Discount",
          props: {
            discountType: "percent",
            label: "复购专属优惠",
            rewardLabel: "下单立享 9 折",
            shopUrl: "https://shop.brand.example/p/tea",
            cta: "去使用",
          },
        },
        {
          id: "n_t1shop01",
          type: "Shopping",
          props: { url: "https://shop.brand.example/p/tea", label: "复购立享 9 折" },
        },
      ],
    },
  },
  {
    id: "tpl_warranty",
    name: "保修登记",
    category: "售后",
    locale: "zh-CN",
    tree: {
      nodes: [
        { id: "n_t2text01", type: "Text", props: { text: "感谢选择我们的产品,登记即享延保一年" } },
        {
          id: "n_t2warr01",
          type: "Warranty",
          props: {
            fields: [
              { name: "email", label: "联系邮箱", type: "email", required: true },
              { name: "serial", label: "产品序列号", type: "text", required: true },
              { name: "purchase_date", label: "购买日期", type: "date", required: true },
            ],
            submitLabel: "登记保修",
          },
        },
        {
          id: "n_t2doc001",
          type: "Document",
          props: { src: "https://www.brand.example/manual.pdf", label: "下载说明书" },
        },
      ],
    },
  },
  {
    id: "tpl_member_growth",
    name: "会员拉新",
    category: "会员",
    locale: "zh-CN",
    tree: {
      nodes: [
        { id: "n_t3acct01", type: "AccountHub", props: { title: "我的账户" } },
        {
          id: "n_t3refr01",
          type: "ReferralPage",
          props: { title: "推荐有礼", rewardLabel: "好友下单,双方各得优惠券", shareable: true },
        },
        { id: "n_t3wish01", type: "Wishlist", props: { title: "我的心愿单", shareable: true } },
      ],
    },
  },
  {
    id: "tpl_global_hub",
    name: "Global link hub",
    locale: "en-US",
    tree: {
      nodes: [
        { id: "n_t4text01", type: "Text", props: { text: "i18n:welcome" } },
        {
          id: "n_t4hub001",
          type: "Hub",
          props: {
            links: [
              { label: "i18n:site", url: "https://www.brand.example" },
              { label: "i18n:support", url: "https://support.brand.example" },
            ],
          },
        },
      ],
      i18n: {
        "en-US": { welcome: "Thanks for choosing us", site: "Website", support: "Support" },
        "zh-CN": { welcome: "感谢选择我们", site: "官网", support: "客服" },
      },
    },
  },
];

const SPRING_TREE: ExperienceTree = {
  nodes: [
    { id: "n_d1text01", type: "Text", props: { text: "春季新品 · 扫码验真成功" } },
    { id: "n_d1link01", type: "Link", props: { url: "https://www.brand.example/spring", label: "了解新品" } },
    {
      id: "n_d1form01",
      type: "Form",
      props: {
        title: "登记享福利",
        fields: [{ name: "email", label: "邮箱", type: "email", required: true }],
        submitLabel: "提交",
      },
    },
  ],
  // An A/B split kept by the platform; the builder edits only the base nodes.
  variants: [
    {
      id: "v_spring_b",
      weight: 1,
      nodes: [
        { id: "n_d1text02", type: "Text", props: { text: "春季新品 · 老客专享" } },
        {
          id: "n_d1shop01",
          type: "Shopping",
          props: { url: "https://shop.brand.example/p/spring", label: "老客回购" },
        },
      ],
    },
  ],
};

export const SEED_AD_UNITS: AdUnitWire[] = [
  { id: "adu_banner01", name: "首页横幅", network: "pelkor-ads", ad_format: "banner", enabled: true },
  { id: "adu_native02", name: "信息流原生", network: "pelkor-ads", adFormat: "native", enabled: true },
  { id: "adu_inter03", network: "admob", adFormat: "interstitial", enabled: false },
];

export function seedDemoExperiences(s: SeedContext): OrgExperiences {
  const { prng } = s;
  const record = (
    name: string,
    tree: ExperienceTree,
    status: ExperienceRecord["status"],
    version: number,
    ago: number,
  ): ExperienceRecord => ({
    id: prng.id("exp"),
    name,
    tree,
    status,
    version,
    createdAt: s.ago(ago),
    updatedAt: s.ago(ago - HOUR),
    ...(status === "published" ? { publishedAt: s.ago(ago - 2 * HOUR), publishedTree: structuredClone(tree) } : {}),
  });
  return {
    experiences: [
      record("春季新品落地页", SPRING_TREE, "published", 3, 12 * DAY),
      record("保修登记(草稿)", structuredClone(TEMPLATES[1]!.tree), "draft", 0, 3 * DAY),
      record(
        "去年双十一页",
        { nodes: [{ id: "n_d3text01", type: "Text", props: { text: "活动已结束" } }] },
        "archived",
        2,
        60 * DAY,
      ),
    ],
    adUnits: SEED_AD_UNITS.map((u) => ({ ...u })),
  };
}
