// The suite's one API base and demo sign-in. e2e/browser/run sets
// E2E_API_BASE to the simulator Playwright starts (playwright.config.ts).
export const API_BASE = process.env.E2E_API_BASE ?? "http://127.0.0.1:4391/api/v1";
export const SIM_URL = API_BASE.replace(/\/api\/v1\/?$/, "");

/** The simulator's printed demo defaults (its settings may change them). */
export const DEMO = {
  company: process.env.SIM_DEMO_COMPANY ?? "demo",
  username: process.env.SIM_DEMO_USER ?? "admin",
  password: process.env.SIM_DEMO_PASSWORD ?? "demo1234",
};

export type Credentials = typeof DEMO;
