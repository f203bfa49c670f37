import { defineConfig, mergeConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import viteConfig from "./vite.config.ts";

export default mergeConfig(
  viteConfig,
  defineConfig({
    resolve: {
      // Unit tests run the platform simulator in-process (its own sources, its own node_modules).
      alias: { "@platform-sim": fileURLToPath(new URL("../platform-sim/src", import.meta.url)) },
    },
    test: {
      environment: "jsdom",
      include: ["src/**/*.test.{ts,tsx}"],
      setupFiles: ["src/test/setup.ts"],
      restoreMocks: true,
      // Long page journeys take several seconds each on a busy two-core machine.
      testTimeout: 30000,
      hookTimeout: 15000,
      // Two cores on CI: keep the pool small and predictable.
      pool: "threads",
      maxWorkers: 2,
      css: false,
    },
  }),
);
