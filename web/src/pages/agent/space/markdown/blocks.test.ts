import { describe, expect, it } from "vitest";
import { grownBlocks, markdownBlocks, SPLIT_FROM } from "./blocks";

const pad = (s: string) => `${s}\n\n${"填充段落。".repeat(SPLIT_FROM / 5)}`;

describe("markdown blocks", () => {
  it.each([
    ["a short text stays whole", "a\n\nb", ["a\n\nb"]],
    ["paragraphs split at blank lines", pad("# 标题\n\n段一\n\n\n段二"), ["# 标题", "段一", "段二"]],
    [
      "a fence keeps its blank lines",
      pad("```ts\nconst a = 1;\n\nconst b = 2;\n```\n\n后"),
      ["```ts\nconst a = 1;\n\nconst b = 2;\n```", "后"],
    ],
    ["a longer fence is closed only by as long a fence", pad("````\n```\n\nx\n````"), ["````\n```\n\nx\n````"]],
    ["a tilde fence is not closed by backticks", pad("~~~\n```\n\ny\n~~~"), ["~~~\n```\n\ny\n~~~"]],
    ["display math keeps its blank lines", pad("$$\na\n\nb\n$$"), ["$$\na\n\nb\n$$"]],
    ["an indented continuation stays with its block", pad("    code\n\n    more"), ["    code\n\n    more"]],
  ])("%s", (_name, text, head) => {
    const blocks = markdownBlocks(text);
    expect(blocks.slice(0, head.length)).toEqual(head);
  });

  it("keeps a text with reference definitions whole", () => {
    const text = pad("见 [文档][d]\n\n[d]: https://example.com");
    expect(markdownBlocks(text)).toEqual([text]);
  });

  it("loses nothing but the blank lines between blocks", () => {
    const text = pad("一\n\n```\nx\n\n```\n\n- a\n- b\n\n| h |\n| - |\n| 1 |");
    const strip = (s: string) => s.replace(/\n+/g, "\n");
    expect(strip(markdownBlocks(text).join("\n"))).toBe(strip(text));
  });

  it("splits a growing text as it would split the whole text at every step", () => {
    const section = (i: number) =>
      `## 第 ${i} 节\n\n段落 ${i}\n\n\`\`\`ts\nconst a = ${i};\n\nconst b = 2;\n\`\`\`\n\n- 项\n- 项\n\n$$\nx\n\ny\n$$\n\n`;
    const full = Array.from({ length: 60 }, (_, i) => section(i)).join("");
    let previous: { text: string; blocks: string[] } | null = null;
    for (let at = 137; at < full.length + 137; at += 137) {
      const text = full.slice(0, at);
      const blocks = grownBlocks(text, previous);
      expect(blocks).toEqual(markdownBlocks(text));
      previous = { text, blocks };
    }
  });
});
