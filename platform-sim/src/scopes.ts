// Scope names the platform grants. The console tests them by exact string
// membership, so these must match what its navigation and pages ask for.

/** Grant that lets an account open the Quorin product at all. */
export const PRODUCT_READ_SCOPE = "launcher:quorin:read";

export const QUORIN_SCOPES = [
  "quorin:code:read",
  "quorin:code:create",
  "quorin:code:manage",
  "quorin:code:act",
  "quorin:binding:read",
  "quorin:binding:create",
  "quorin:binding:update",
  "quorin:activation:read",
  "quorin:activation:manage",
  "quorin:profile:read",
  "quorin:profile:manage",
  "quorin:profile:act",
  "quorin:receipt:read",
  "quorin:receipt:approve",
  "quorin:campaign:read",
  "quorin:campaign:create",
  "quorin:campaign:manage",
  "quorin:campaign:approve",
  "quorin:experience:read",
  "quorin:experience:create",
  "quorin:experience:update",
  "quorin:experience:manage",
  "quorin:routing:read",
  "quorin:routing:create",
  "quorin:routing:configure",
  "quorin:routing:manage",
  "quorin:accesscontrol:read",
  "quorin:accesscontrol:create",
  "quorin:accesscontrol:configure",
  "quorin:accesscontrol:manage",
  "quorin:adapter:configure",
  "quorin:openplatform:manage",
  "quorin:domain:manage",
  "quorin:agent:act",
  "quorin:agent:approve",
] as const;

/** Enterprise administration scopes (members, roles, settings, audit...). */
export const SHARED_ADMIN_SCOPES = [
  "shared:team:read",
  "shared:team:create",
  "shared:team:manage",
  "shared:settings:read",
  "shared:settings:manage",
  "shared:integrations:read",
  "shared:integrations:manage",
  "shared:credential:read",
  "shared:credential:manage",
  "shared:cloud-account:read",
  "shared:cloud-account:manage",
  "shared:audit:read",
  "shared:audit:export",
  "shared:install:read",
  "shared:install:manage",
  "shared:extension:read",
  "shared:extension:act",
  "shared:skill:read",
  "shared:skill:act",
  "shop:account:manage",
  "platform:openclaw:read",
] as const;

export const ADMIN_SCOPES: readonly string[] = [PRODUCT_READ_SCOPE, ...QUORIN_SCOPES, ...SHARED_ADMIN_SCOPES];
