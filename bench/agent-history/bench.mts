// See ./run.
import { openSpace, taskLine } from "../lib/agentSpace.mts";

const arg = (name: string, fallback: number) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const COUNT = arg("--count", 10_000);
const RUNS = arg("--runs", 3);
const REF_COUNT = 10;

const space = await openSpace("agent-history");
const { page } = space;
const LONG = "agent:quorin-ops:direct:benchlong";
const SHORT = "agent:quorin-ops:direct:benchshort";
await space.sim("/agent/conversation", { sessionKey: LONG, count: COUNT });
await space.sim("/agent/conversation", { sessionKey: SHORT, count: REF_COUNT });
// The untitled entry of a key in the conversation list ends with the last 6 characters of its last segment.
const entry = (key: string) => `#${key.split(/[:-]/).pop()!.slice(-6)}`;
// The newest stored message of a seeded conversation (an answer).
const newest = (count: number) => `批次 B${count - 2} 共有`;

await page.goto("/agent");
await page.getByTestId("gateway-status").and(page.locator("[data-status=open]")).waitFor({ timeout: 60_000 });
await page.getByRole("complementary", { name: "会话列表" }).getByText(entry(LONG)).waitFor({ timeout: 30_000 });

/** Clicks a conversation in the list; ms until its newest message is on screen. */
const open = (key: string, count: number) =>
  page.evaluate(
    async ({ label, text }) => {
      const button = [...document.querySelectorAll<HTMLButtonElement>('aside[aria-label="会话列表"] button')].find(
        (b) => (b.textContent ?? "").endsWith(label),
      );
      if (!button) throw new Error(`no conversation ${label} in the list`);
      const log = document.querySelector('[role="log"][aria-label="对话消息"]')!;
      const t0 = performance.now();
      button.click();
      await new Promise<void>((done) => {
        const tick = () => ((log.textContent ?? "").includes(text) ? done() : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      });
      return performance.now() - t0;
    },
    { label: entry(key), text: newest(count) },
  );

/** Wheels the message list to its top and back to the bottom; ms taken. */
async function scrollThrough(): Promise<{ ms: number; steps: number }> {
  const scroller = page.getByRole("log", { name: "对话消息" }).getByTestId("virtuoso-scroller");
  await scroller.waitFor();
  const box = (await scroller.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const top = () => scroller.evaluate((el) => el.scrollTop);
  const atBottom = () => scroller.evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 2);
  const t0 = Date.now();
  let steps = 0;
  for (let guard = 0; (await top()) > 0 && guard < 2000; guard++, steps++) await page.mouse.wheel(0, -600);
  for (let guard = 0; !(await atBottom()) && guard < 2000; guard++, steps++) await page.mouse.wheel(0, 600);
  return { ms: Date.now() - t0, steps };
}

const runs: {
  ref: number;
  open: number;
  openTasks: { count: number; longest: number };
  scroll: { ms: number; steps: number };
  scrollTasks: { count: number; longest: number };
}[] = [];
// Warm-up: both conversations once (chunks, JIT).
await open(SHORT, REF_COUNT);
await open(LONG, COUNT);
for (let i = 0; i < RUNS; i++) {
  const ref = await open(SHORT, REF_COUNT);
  const readOpen = await space.longTasks();
  const openMs = await open(LONG, COUNT);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 300))));
  const openTasks = await readOpen();
  const readScroll = await space.longTasks();
  const scroll = await scrollThrough();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 300))));
  runs.push({ ref, open: openMs, openTasks, scroll, scrollTasks: await readScroll() });
}
const rendered = await page
  .getByRole("log", { name: "对话消息" })
  .getByTestId("virtuoso-scroller")
  .evaluate((el) => el.querySelectorAll("[data-testid=message]").length);
await space.close();

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2]! : (s[s.length / 2 - 1]! + s[s.length / 2]!) / 2;
};
const worst = (pick: (r: (typeof runs)[number]) => { count: number; longest: number }) =>
  runs.map(pick).reduce((a, b) => (b.longest > a.longest ? b : a));
const openMs = median(runs.map((r) => r.open));
const refMs = median(runs.map((r) => r.ref));
console.log("");
console.log(
  `Conversation of ${COUNT.toLocaleString("en-US")} stored messages (the page asks for the last 200 and virtualises them; ${rendered} message elements in the DOM at the end)`,
);
console.log(`  a ${REF_COUNT}-message conversation opened (ref)        ${refMs.toFixed(0).padStart(6)} ms`);
console.log(
  `  click → newest message on screen              ${openMs.toFixed(0).padStart(6)} ms   ratio ${(openMs / refMs).toFixed(2)}× the ${REF_COUNT}-message one`,
);
console.log(`  longest task while opening (worst of ${RUNS})      ${taskLine(worst((r) => r.openTasks))}`);
const sc = runs[0]!.scroll;
console.log(
  `  scrolled top and back: ${sc.steps} wheel steps in ${median(runs.map((r) => r.scroll.ms)).toFixed(0)} ms (median)`,
);
console.log(`  longest task while scrolling (worst of ${RUNS})    ${taskLine(worst((r) => r.scrollTasks))}`);
console.log(
  `  runs (open ms): ${runs.map((r) => r.open.toFixed(0)).join(", ")}; ref: ${runs.map((r) => r.ref.toFixed(0)).join(", ")}`,
);
// The simulator child keeps the event loop alive: leave explicitly.
process.exit(0);
