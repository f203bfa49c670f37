// Query keys of the administration console: "enterprise-admin", then the page
// or data name, then the enterprise id and any further parameters. One
// factory per family, so a page invalidates exactly what a change touched.
export const ADMIN_KEY = "enterprise-admin" as const;

/** Every administration query (a user change drops the whole cache anyway). */
export const adminKeys = { all: [ADMIN_KEY] as const };

/** The root key of one family: invalidating it refreshes every view of the family. */
export function adminFamily<const F extends string>(family: F) {
  return [ADMIN_KEY, family] as const;
}

/**
 * Defaults of the console's queries: an answer stays fresh for 5 s and a
 * failed read is tried once more; nothing refetches on focus (the shell's
 * client already says so). Pages set their own freshness per query.
 */
export const ADMIN_QUERY_DEFAULTS = { staleTime: 5_000, retry: 1 } as const;
