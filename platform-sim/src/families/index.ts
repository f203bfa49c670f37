// Endpoint families, one folder each: routes.ts exports `register(api, ctx)`
// (and optionally `registerSim(sim, ctx)`), store.ts holds the family's
// per-enterprise state and its operations, seed.ts its demo data. Add a family
// with one line here (alphabetical order: families register, and their state
// is seeded, in this order). code-platform/ is shared state, not a family.
export * as accessControl from "./access-control/routes.ts";
export * as audit from "./audit/routes.ts";
export * as auth from "./auth/routes.ts";
export * as codes from "./codes/routes.ts";
export * as compliance from "./compliance/routes.ts";
export * as domains from "./domains/routes.ts";
export * as experiences from "./experiences/routes.ts";
export * as notifications from "./notifications/routes.ts";
export * as packages from "./packages/routes.ts";
export * as platform from "./platform/routes.ts";
export * as products from "./products/routes.ts";
export * as reports from "./reports/routes.ts";
export * as risk from "./risk/routes.ts";
export * as routing from "./routing/routes.ts";
export * as serialization from "./serialization/routes.ts";
export * as trace from "./trace/routes.ts";
export * as users from "./users/routes.ts";
