import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config'

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      include: ['src/**/*.test.{ts,tsx}'],
      setupFiles: ['src/test/setup.ts'],
      restoreMocks: true,
      testTimeout: 15000,
      hookTimeout: 15000,
      // Two cores on CI: keep the pool small and predictable.
      pool: 'threads',
      maxWorkers: 2,
      css: false,
    },
  }),
)
