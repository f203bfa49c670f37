// Endpoint families, one folder each: routes.ts exports `register(api, ctx)`
// (and optionally `registerSim(sim, ctx)`), store.ts holds the family's
// per-enterprise state and its operations, seed.ts its demo data. Add a family
// with one line here (alphabetical order: families register, and their state
// is seeded, in this order). code-platform/ and cdp/ are shared state, not families.
// is seeded, in this order). code-platform/ is shared state, not a family.
export * as accessControl from "./access-control/routes.ts";
export * as adminAudit from "./admin-audit/routes.ts";
export * as adminRoles from "./admin-roles/routes.ts";
export * as agent from "./agent/routes.ts";
export * as audienceSegments from "./audience-segments/routes.ts";
export * as audit from "./audit/routes.ts";
export * as auth from "./auth/routes.ts";
export * as campaigns from "./campaigns/routes.ts";
export * as cloudAccounts from "./cloud-accounts/routes.ts";
export * as cloudCredentials from "./cloud-credentials/routes.ts";
export * as codes from "./codes/routes.ts";
export * as compliance from "./compliance/routes.ts";
export * as credentials from "./credentials/routes.ts";
export * as departments from "./departments/routes.ts";
export * as devportal from "./devportal/routes.ts";
export * as domains from "./domains/routes.ts";
export * as effectivePermissions from "./effective-permissions/routes.ts";
export * as experiences from "./experiences/routes.ts";
export * as imIntegrations from "./im-integrations/routes.ts";
export * as integrations from "./integrations/routes.ts";
export * as llm from "./llm/routes.ts";
export * as loyalty from "./loyalty/routes.ts";
export * as market from "./market/routes.ts";
export * as members from "./members/routes.ts";
export * as notificationPreferences from "./notification-preferences/routes.ts";
export * as notifications from "./notifications/routes.ts";
export * as packages from "./packages/routes.ts";
export * as permissionRequests from "./permission-requests/routes.ts";
export * as platform from "./platform/routes.ts";
export * as products from "./products/routes.ts";
export * as profiles from "./profiles/routes.ts";
export * as promoters from "./promoters/routes.ts";
export * as receipts from "./receipts/routes.ts";
export * as reports from "./reports/routes.ts";
export * as risk from "./risk/routes.ts";
export * as routing from "./routing/routes.ts";
export * as serialization from "./serialization/routes.ts";
export * as shops from "./shops/routes.ts";
export * as sso from "./sso/routes.ts";
export * as subAdmins from "./sub-admins/routes.ts";
export * as trace from "./trace/routes.ts";
export * as users from "./users/routes.ts";
