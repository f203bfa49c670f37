// See ./run.
import { generatedAnswer } from "../../platform-sim/src/families/agent/gateway-agent.ts";
import { openSpace, taskLine } from "../lib/agentSpace.mts";

const arg = (name: string, fallback: number) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const CHARS = arg("--chars", 100_000);
const RUNS = arg("--runs", 3);
const prompt = `生成长文:${CHARS}`;
const answer = generatedAnswer(prompt)!;
const sections = [...answer.text.matchAll(/^## 第 (\d+) 节/gm)];
const lastHeading = `第 ${sections.at(-1)![1]} 节`;

const space = await openSpace("agent-stream");
const { page } = space;
// Arrival times of the streamed frames, taken before the page's own handler runs.
await page.addInitScript(() => {
  const Native = window.WebSocket;
  const w = window as unknown as {
    __stream: { armed: boolean; first: number; final: number; deltas: number; chars: number };
  };
  w.__stream = { armed: false, first: 0, final: 0, deltas: 0, chars: 0 };
  window.WebSocket = class extends Native {
    constructor(url: string | URL, protocols?: string | string[]) {
      super(url, protocols);
      this.addEventListener("message", (e: MessageEvent) => {
        const s = w.__stream;
        if (!s.armed || typeof e.data !== "string" || !e.data.includes('"event":"chat"')) return;
        const now = performance.now();
        s.chars += e.data.length;
        if (e.data.includes('"state":"delta"')) {
          s.deltas++;
          if (!s.first) s.first = now;
        } else if (e.data.includes('"state":"final"')) s.final = now;
      });
    }
  };
});
await page.goto("/agent");
await page.getByTestId("gateway-status").and(page.locator("[data-status=open]")).waitFor({ timeout: 60_000 });

interface Run {
  first: number;
  final: number;
  drawn: number;
  sent: number;
  deltas: number;
  chars: number;
  tasks: { count: number; longest: number; total: number };
}

async function once(): Promise<Run> {
  await page.getByRole("button", { name: "新对话" }).first().click();
  const input = page.getByRole("textbox", { name: "消息" });
  await input.fill(prompt);
  const read = await space.longTasks();
  const sent = await page.evaluate(() => {
    const w = window as unknown as { __stream: Record<string, unknown> };
    Object.assign(w.__stream, { armed: true, first: 0, final: 0, deltas: 0, chars: 0 });
    return performance.now();
  });
  await input.press("Enter");
  const drawn = await page.evaluate(
    (heading) =>
      new Promise<number>((done) => {
        const w = window as unknown as { __stream: { final: number } };
        const tick = () => {
          // The page is looked at once the final event is in: reading a growing answer's text each frame would cost as much as drawing it.
          if (!w.__stream.final) return void requestAnimationFrame(tick);
          const answers = document.querySelectorAll('[data-testid=message][data-role="assistant"]');
          const last = answers[answers.length - 1];
          const stop = [...document.querySelectorAll("button")].some((b) => b.getAttribute("aria-label") === "停止");
          if (w.__stream.final && !stop && last && (last.textContent ?? "").includes(heading)) done(performance.now());
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    lastHeading,
  );
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 300))));
  const tasks = await read();
  const s = await page.evaluate(() => {
    const w = window as unknown as {
      __stream: { armed: boolean; first: number; final: number; deltas: number; chars: number };
    };
    w.__stream.armed = false;
    return { ...w.__stream };
  });
  return { first: s.first, final: s.final, drawn, sent, deltas: s.deltas, chars: s.chars, tasks };
}

await once(); // warm-up (Markdown chunk, JIT)
const runs: Run[] = [];
for (let i = 0; i < RUNS; i++) runs.push(await once());
await space.close();

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2]! : (s[s.length / 2 - 1]! + s[s.length / 2]!) / 2;
};
const streamMs = median(runs.map((r) => r.final - r.first));
const drawMs = median(runs.map((r) => r.drawn - r.first));
const worst = runs.map((r) => r.tasks).reduce((a, b) => (b.longest > a.longest ? b : a));
console.log("");
console.log(
  `Streamed answer of ${answer.text.length.toLocaleString("en-US")} characters of Markdown (${sections.length} sections), ${runs[0]!.deltas} deltas, ${(runs[0]!.chars / 1e6).toFixed(1)} M characters of frames`,
);
console.log(`  first delta → final event in the page (ref)      ${streamMs.toFixed(0).padStart(6)} ms`);
console.log(
  `  first delta → whole answer drawn                 ${drawMs.toFixed(0).padStart(6)} ms   ratio ${(drawMs / streamMs).toFixed(2)}× the stream`,
);
console.log(
  `  send → first delta                               ${median(runs.map((r) => r.first - r.sent))
    .toFixed(0)
    .padStart(6)} ms`,
);
console.log(`  longest task, send → drawn (worst of ${RUNS})        ${taskLine(worst)}`);
console.log(
  `  long-task time per run: ${runs.map((r) => r.tasks.total.toFixed(0)).join(", ")} ms; drawn after: ${runs.map((r) => (r.drawn - r.first).toFixed(0)).join(", ")} ms`,
);
// The simulator child keeps the event loop alive: leave explicitly.
process.exit(0);
