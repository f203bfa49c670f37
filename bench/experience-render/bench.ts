// See ./run. Renders N landing pages (distinct tokens, so the variant choice
// and attribution differ per page) and N reference pages of the same length,
// R runs each after a warm-up; reports the median run.
import { performance } from "node:perf_hooks";
import { escapeHtml, renderPage, type ExperienceTree, type VisitContext } from "../../contract/experience/index.ts";

const arg = (name: string, fallback: number) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const PAGES = arg("--pages", 10_000);
const RUNS = arg("--runs", 5);
const log = (...a: unknown[]) => console.log("[bench/experience-render]", ...a);

const tree: ExperienceTree = {
  nodes: [
    { id: "n_1", type: "Text", props: { text: "春季新品 · 扫码验真成功" } },
    { id: "n_2", type: "Image", props: { src: "https://img.brand.example/hero.png", alt: "产品图" } },
    { id: "n_3", type: "Video", props: { src: "https://media.brand.example/unboxing.mp4" } },
    { id: "n_4", type: "Audio", props: { src: "https://media.brand.example/guide.mp3" } },
    { id: "n_5", type: "Document", props: { src: "https://www.brand.example/manual.pdf", label: "下载说明书" } },
    {
      id: "n_6",
      type: "Form",
      props: {
        title: "登记享福利",
        fields: [
          { name: "email", label: "邮箱", type: "email", required: true },
          { name: "phone", label: "手机", type: "phone" },
          { name: "channel", label: "渠道", type: "select", options: ["官网", "门店"] },
        ],
        success_redirect: "https://www.brand.example/thanks",
      },
    },
    {
      id: "n_7",
      type: "Warranty",
      props: {
        fields: [
          { name: "serial", label: "产品序列号", type: "text", required: true },
          { name: "receipt", type: "file" },
        ],
      },
    },
    {
      id: "n_8",
      type: "Discount",
      props: { label: "复购专属优惠", rewardLabel: "下单立享 9 折", shopUrl: "https://shop.brand.example/p" },
    },
    { id: "n_9", type: "Shopping", props: { url: "https://shop.brand.example/p?sku=1", label: "复购立享 9 折" } },
    { id: "n_10", type: "Link", props: { url: "https://www.brand.example", label: "了解品牌" } },
    { id: "n_11", type: "AdSlot", props: { ad_unit_id: "adu_banner01", min_height: 90 } },
    { id: "n_12", type: "AccountHub", props: { title: "我的账户" } },
    { id: "n_13", type: "Wishlist", props: { shareable: true } },
    { id: "n_14", type: "ReferralPage", props: { rewardLabel: "好友下单,双方各得优惠券" } },
    {
      id: "n_15",
      type: "Hub",
      props: {
        links: [
          { label: "官网", url: "https://www.brand.example" },
          { label: "客服", url: "https://support.brand.example" },
        ],
      },
    },
    { id: "n_16", type: "iFrame", props: { src: "https://embed.brand.example/w" } },
    {
      id: "n_17",
      type: "CustomHtml",
      props: {
        html: '<h3>保养说明</h3><p onclick="x()">请<b>避光</b>保存,<a href="https://www.brand.example/care">详见</a></p><script>alert(1)</script>',
      },
    },
  ],
};

const tokenAt = (i: number) => `A1${i.toString(36).toUpperCase().padStart(12, "0")}`;
const ctxFor = (token: string): VisitContext => ({
  token,
  allow: ["brand.example"],
  brand: { name: "启衡演示企业" },
  verify: { verdict: "genuine", status: "assigned" },
  lang: "zh-CN",
  apiBase: "https://api.quorin.example/api/v1",
  ent: "org_demo01",
  monetizationBase: "https://ads.quorin.example",
});

// The reference: one token's page cut around that token, so each page is the
// same size and only the token is escaped and placed.
const sample = tokenAt(0);
const parts = renderPage(tree, ctxFor(sample)).html.split(sample);
const reference = (token: string) => {
  const t = escapeHtml(token);
  let out = parts[0]!;
  for (let k = 1; k < parts.length; k++) out = `${out}${t}${parts[k]}`;
  return out;
};

function time(render: (token: string) => string): { ms: number; bytes: number } {
  let bytes = 0;
  const start = performance.now();
  for (let i = 0; i < PAGES; i++) bytes += render(tokenAt(i)).length;
  return { ms: performance.now() - start, bytes };
}
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

const renderer = (token: string) => renderPage(tree, ctxFor(token)).html;
const withoutCustom: ExperienceTree = { nodes: tree.nodes.filter((n) => n.type !== "CustomHtml") };
const rendererNoCustom = (token: string) => renderPage(withoutCustom, ctxFor(token)).html;
time(renderer);
time(reference);
const noCustom: number[] = [];
const r: number[] = [];
const t: number[] = [];
let bytes = { renderer: 0, reference: 0 };
for (let run = 0; run < RUNS; run++) {
  const a = time(renderer);
  const b = time(reference);
  r.push(a.ms);
  t.push(b.ms);
  noCustom.push(time(rendererNoCustom).ms);
  bytes = { renderer: a.bytes / PAGES, reference: b.bytes / PAGES };
}
const pps = (ms: number) => Math.round((PAGES / ms) * 1000);
log(
  `${PAGES} pages × ${RUNS} runs (median), ${tree.nodes.length} modules a page, ~${Math.round(bytes.renderer)} characters a page (reference ~${Math.round(bytes.reference)})`,
);
log(
  `renderer:        ${median(r).toFixed(1)} ms  ${pps(median(r))} pages/s  ${((median(r) * 1000) / PAGES).toFixed(1)} µs/page`,
);
log(
  `  (without the CustomHtml module: ${median(noCustom).toFixed(1)} ms  ${pps(median(noCustom))} pages/s: the rest is the sanitiser)`,
);
log(`template string: ${median(t).toFixed(1)} ms  ${pps(median(t))} pages/s`);
log(`ratio renderer / template string: ${(median(r) / median(t)).toFixed(1)}×`);
