// The lint gate of the console. Besides the usual TypeScript and hook rules
// it encodes the layout: page areas never import each other, the kit knows
// nothing of api, session or pages, and api never reads the session (the
// credentials are handed to the request core at boot).
import fs from "node:fs";
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import { importX } from "eslint-plugin-import-x";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";

const areas = fs
  .readdirSync(new URL("./src/pages", import.meta.url), { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => d.name);

const layoutZones = [
  ...areas.map((area) => ({
    target: `./src/pages/${area}`,
    from: "./src/pages",
    except: [`./${area}`],
    message: "A page area never imports another; move what both need to kit or api.",
  })),
  ...["api", "session", "pages", "shell"].map((from) => ({
    target: "./src/kit",
    from: `./src/${from}`,
    message: "The kit is shared by every page and knows nothing of api, session, shell or pages.",
  })),
  {
    target: "./src/api",
    from: "./src/session",
    message: "api gets its credentials from the request core (injected at boot), never from session.",
  },
  {
    target: "./src/api",
    from: "./src/pages",
    message: "api never imports a page.",
  },
];

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "src/pages/dashboard/geo/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "./tsconfig.json" })],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "import-x/no-restricted-paths": ["error", { zones: layoutZones }],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["**/*.{js,mjs}"],
    languageOptions: { globals: { process: "readonly", console: "readonly", URL: "readonly" } },
  },
);
