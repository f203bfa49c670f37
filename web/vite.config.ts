import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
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

export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss(), pureStyleFactories(), cheapLocaleCheck()],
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
