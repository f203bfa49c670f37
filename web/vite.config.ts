import { build, defineConfig, type Plugin, type ResolvedConfig, type Rolldown } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

// Libraries the first screen needs go into two named chunks (the UI kit and the
// rest of the vendor code). Only modules reachable from the entry ($initial) are
// captured, so libraries imported by lazily loaded pages (echarts, markdown, ...)
// stay in their own chunks and are fetched when a page needs them.
const KIT =
  /[\\/]node_modules[\\/](@heroui|@react-aria|@react-stately|@react-types|@internationalized|framer-motion|motion-dom|motion-utils|tailwind-variants|tailwind-merge|@formatjs|@swc[\\/]helpers)[\\/]/;
const VENDOR = /[\\/]node_modules[\\/]|^\0rolldown[\\/]runtime/;

// The UI kit's style factories (`const button = tv({...})`) are pure but not
// marked so: the bundler keeps every component's styles, used or not. Marking
// the calls lets the styles of components the console never renders drop out.
const THEME_MODULE = /[\\/]node_modules[\\/]@heroui[\\/]theme[\\/]dist[\\/].*\.mjs$/;
function pureStyleFactories(): Plugin {
  return {
    name: "pure-style-factories",
    enforce: "pre",
    transform(code, id) {
      if (!THEME_MODULE.test(id) || !code.includes("tv(")) return null;
      return { code: code.replace(/(=\s*)tv\(/g, "$1/* @__PURE__ */ tv("), map: null };
    },
  };
}

// React Aria checks the browser's language at load with
// `Intl.DateTimeFormat.supportedLocalesOf`, which makes the engine build its
// date-format locale table (20-40 ms in Chromium) before the first screen, which
// formats no date. Only the throw for a malformed tag matters there, and
// `Intl.getCanonicalLocales` throws alike without that table.
const DEFAULT_LOCALE_MODULE = /[\\/]node_modules[\\/].*[\\/]useDefaultLocale\.(m?js|module\.js|main\.js)$/;
function cheapLocaleCheck(): Plugin {
  return {
    name: "cheap-locale-check",
    enforce: "pre",
    transform(code, id) {
      if (!DEFAULT_LOCALE_MODULE.test(id) || !code.includes("Intl.DateTimeFormat.supportedLocalesOf(")) return null;
      return { code: code.replace("Intl.DateTimeFormat.supportedLocalesOf(", "Intl.getCanonicalLocales("), map: null };
    },
  };
}

// A signed-in start's first reads (src/early.ts, shell/earlyReads.ts) leave
// from a script inlined into the page: it runs while the page is parsed, with
// no fetch of its own and before the console's libraries have loaded. It is
// bundled apart from the console (a few kilobytes, no library) with the same
// settings, so it sees the same API base.
const EARLY_ENTRY = "src/early.ts";

// The chunks a signed-in start loads after the entry (the signed-in shell, the
// console's cache, each page with first reads), with what they import beyond
// the entry's own: the early script names the shell's and the address's page's
// at once, so they load beside the entry instead of after it has run.
const SHELL_MODULES = /[\\/]src[\\/]shell[\\/](SignedInShell\.tsx|consoleCache\.ts)$/;
const PAGE_MODULE = /[\\/]src[\\/]pages[\\/](.+Page)\.tsx$/;
function startChunks(bundle: Rolldown.OutputBundle, entry: Rolldown.OutputChunk | undefined) {
  const initial = new Set<string>(entry ? [entry.fileName, ...entry.imports] : []);
  const files = (start: string) => {
    const out: string[] = [];
    const walk = (file: string) => {
      const chunk = bundle[file];
      if (initial.has(file) || out.includes(`/${file}`) || chunk?.type !== "chunk") return;
      out.push(`/${file}`);
      chunk.imports.forEach(walk);
    };
    walk(start);
    return out;
  };
  const shell: string[] = [];
  const pages: Record<string, string[]> = {};
  for (const chunk of Object.values(bundle)) {
    if (chunk.type !== "chunk" || !chunk.facadeModuleId) continue;
    if (SHELL_MODULES.test(chunk.facadeModuleId))
      shell.push(...files(chunk.fileName).filter((f) => !shell.includes(f)));
    // Only pages that send first reads at a start: the others' chunks load from boot, as on any start.
    const page = PAGE_MODULE.exec(chunk.facadeModuleId);
    if (page && existsSync(chunk.facadeModuleId.replace(/\.tsx$/, ".reads.ts")))
      pages[page[1]!.replace(/\\/g, "/")] = files(chunk.fileName);
  }
  return { shell, pages };
}
function earlyScript(): Plugin {
  let config: ResolvedConfig;
  let inlined: Promise<string> | null = null;
  const bundle = async () => {
    const out = await build({
      configFile: false,
      root: config.root,
      mode: config.mode,
      envDir: config.envDir,
      logLevel: "silent",
      resolve: { alias: config.resolve.alias },
      build: {
        write: false,
        emptyOutDir: false,
        copyPublicDir: false,
        minify: true,
        lib: { entry: EARLY_ENTRY, formats: ["iife"], name: "pelkorEarly", fileName: () => "early.js" },
      },
    });
    const outputs = (Array.isArray(out) ? out : [out]) as Rolldown.RolldownOutput[];
    const chunk = outputs.flatMap((o) => o.output).find((c) => c.type === "chunk");
    if (!chunk || chunk.type !== "chunk") throw new Error("early-script: the bundle has no chunk");
    // Inside a script element "</script" would end it.
    return chunk.code.replace(/<\/(script)/gi, "<\\/$1");
  };
  return {
    name: "early-script",
    configResolved(resolved) {
      config = resolved;
    },
    transformIndexHtml: {
      order: "post",
      async handler(_html, ctx) {
        if (config.command === "serve") {
          return [{ tag: "script", attrs: { type: "module", src: `/${EARLY_ENTRY}` }, injectTo: "head-prepend" }];
        }
        inlined ??= bundle();
        const chunks = JSON.stringify(startChunks(ctx.bundle ?? {}, ctx.chunk)).replace(/</g, "\\u003c");
        return [
          {
            tag: "script",
            children: `globalThis[Symbol.for("pelkor.startChunks")]=${chunks};`,
            injectTo: "head-prepend",
          },
          { tag: "script", children: await inlined, injectTo: "head-prepend" },
        ];
      },
    },
  };
}

export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss(), pureStyleFactories(), cheapLocaleCheck(), earlyScript()],
  resolve: {
    // "@/" is the console's own source; "@contract/" the answer types and shapes shared with the simulator.
    alias: {
      "@/": fileURLToPath(new URL("./src/", import.meta.url)),
      "@contract/": fileURLToPath(new URL("../contract/", import.meta.url)),
    },
  },
  server: {
    port: 5113,
    strictPort: true,
    host: "127.0.0.1",
  },
  preview: {
    port: 5113,
    strictPort: true,
    host: "127.0.0.1",
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 1500,
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [
            { name: "kit", test: KIT, tags: ["$initial"], priority: 20 },
            { name: "vendor", test: VENDOR, tags: ["$initial"], priority: 10 },
          ],
        },
      },
    },
  },
});
