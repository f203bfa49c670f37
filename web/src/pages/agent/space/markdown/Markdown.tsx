// Model output as Markdown. Loaded lazily with the assistant. Model text is
// outside input: raw HTML is never interpreted (no rehype-raw), URLs go
// through the default transform (javascript: and the like are dropped),
// links open outside the web view, and Mermaid runs at its strict level.
import "katex/dist/katex.min.css";
import { memo, useEffect, useId, useMemo, useRef, useState, type ReactElement, type ReactNode } from "react";
import ReactMarkdown, { defaultUrlTransform, type Components } from "react-markdown";
import rehypeKatex from "rehype-katex";
import remarkGfm from "remark-gfm";
import remarkMath from "remark-math";
import { grownBlocks } from "./blocks";

type Token = { content: string; color?: string };

function CodeBlock({ code, lang }: { code: string; lang: string }) {
  const [lines, setLines] = useState<Token[][] | null>(null);
  useEffect(() => {
    let live = true;
    import("shiki")
      .then(({ codeToTokens, bundledLanguages }) =>
        lang in bundledLanguages
          ? codeToTokens(code, { lang: lang as keyof typeof bundledLanguages, theme: "github-light" })
          : null,
      )
      .then((r) => live && r && setLines(r.tokens))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [code, lang]);
  return (
    <pre className="my-2 overflow-x-auto rounded-lg bg-default-50 p-3 text-xs" data-lang={lang}>
      <code>
        {lines
          ? lines.map((line, i) => (
              <span key={i} className="block">
                {line.map((t, j) => (
                  <span key={j} style={t.color ? { color: t.color } : undefined}>
                    {t.content}
                  </span>
                ))}
              </span>
            ))
          : code}
      </code>
    </pre>
  );
}

function MermaidBlock({ code }: { code: string }) {
  const ref = useRef<HTMLDivElement>(null);
  const id = `mmd-${useId().replace(/[^a-zA-Z0-9]/g, "")}`;
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    import("mermaid")
      .then(async ({ default: mermaid }) => {
        mermaid.initialize({ startOnLoad: false, securityLevel: "strict" });
        const { svg } = await mermaid.render(id, code);
        // Strict level: the diagram's SVG comes back sanitised, with no scripts or handlers.
        if (live && ref.current) ref.current.innerHTML = svg;
      })
      .catch(() => live && setFailed(true));
    return () => {
      live = false;
    };
  }, [code, id]);
  if (failed) return <CodeBlock code={code} lang="text" />;
  return <div ref={ref} className="my-2 overflow-x-auto" data-testid="mermaid" />;
}

const components: Components = {
  a: ({ href, children }) => (
    <a href={href} target="_blank" rel="noopener noreferrer nofollow" className="text-primary underline">
      {children}
    </a>
  ),
  code: ({ className, children }) => {
    const lang = /language-([\w+-]+)/.exec(className ?? "")?.[1];
    const text = String(children ?? "");
    if (!lang && !text.includes("\n")) return <code className="rounded bg-default-100 px-1">{children}</code>;
    const code = text.replace(/\n$/, "");
    return lang === "mermaid" ? <MermaidBlock code={code} /> : <CodeBlock code={code} lang={lang ?? "text"} />;
  },
  pre: ({ children }: { children?: ReactNode }) => <>{children}</>,
  img: ({ src, alt }) => (typeof src === "string" ? <img src={src} alt={alt ?? ""} className="max-w-full" /> : null),
};

const remarkPlugins = [remarkGfm, remarkMath];
const rehypePlugins = [rehypeKatex];

// Parsed blocks by text: a message scrolled back into a virtualised list is
// not parsed again. The oldest entries go first.
const CACHE_SIZE = 600;
const parsed = new Map<string, ReactElement>();

// Parsing is spent in slices: past PARSE_BUDGET_MS within one task, further
// blocks show as plain text and are parsed in later tasks, so opening a long
// list or answer never holds the main thread for long.
const PARSE_BUDGET_MS = 12;
let spent = 0;
let resetQueued = false;

function parse(text: string, keep: boolean): ReactElement | null {
  const hit = parsed.get(text);
  if (hit) {
    parsed.delete(text);
    parsed.set(text, hit);
    return hit;
  }
  if (spent >= PARSE_BUDGET_MS) return null;
  if (!resetQueued) {
    resetQueued = true;
    setTimeout(() => {
      spent = 0;
      resetQueued = false;
    }, 0);
  }
  const t0 = performance.now();
  const el = ReactMarkdown({
    children: text,
    remarkPlugins,
    rehypePlugins,
    urlTransform: defaultUrlTransform,
    skipHtml: true,
    components,
  });
  spent += performance.now() - t0;
  if (!keep) return el;
  parsed.set(text, el);
  if (parsed.size > CACHE_SIZE) parsed.delete(parsed.keys().next().value!);
  return el;
}

/** One block, parsed again only when its own text changed; plain text until its slice comes. */
// The last block of a text is not kept: while an answer streams it changes with every delta.
const Block = memo(function Block({ text, keep }: { text: string; keep: boolean }) {
  const [, retry] = useState(0);
  const el = parse(text, keep);
  useEffect(() => {
    if (el) return;
    const t = setTimeout(() => retry((n) => n + 1), 0);
    return () => clearTimeout(t);
  });
  return el ?? <div className="whitespace-pre-wrap">{text}</div>;
});

function Markdown({ text }: { text: string }) {
  const last = useRef<{ text: string; blocks: string[] } | null>(null);
  const blocks = useMemo(() => grownBlocks(text, last.current), [text]);
  useEffect(() => {
    last.current = { text, blocks };
  }, [text, blocks]);
  return (
    <div className="markdown break-words text-sm [&_li]:ml-4 [&_ol]:list-decimal [&_p]:my-1 [&_table]:my-2 [&_td]:border [&_td]:px-2 [&_th]:border [&_th]:px-2 [&_ul]:list-disc">
      {blocks.map((b, i) => (
        <Block key={i} text={b} keep={i < blocks.length - 1} />
      ))}
    </div>
  );
}

export default memo(Markdown);
