// Endpoint families. Each file exports `register(api, ctx)`; `api` is rooted
// at /api/v1. Add a family with one line here (alphabetical order).
// Helper modules that are not families (shared stores) are not listed.
export * as audit from "./audit.ts";
export * as auth from "./auth.ts";
export * as codes from "./codes.ts";
export * as compliance from "./compliance.ts";
export * as domains from "./domains.ts";
export * as experiences from "./experiences/routes.ts";
export * as notifications from "./notifications.ts";
export * as packages from "./packages.ts";
export * as platform from "./platform.ts";
export * as products from "./products.ts";
export * as reports from "./reports.ts";
export * as risk from "./risk.ts";
export * as serialization from "./serialization.ts";
export * as trace from "./trace.ts";
export * as users from "./users.ts";
