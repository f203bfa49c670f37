// Endpoint families. Each file exports `register(api, ctx)`; `api` is rooted
// at /api/v1. Add a family with one line here (kept in alphabetical order).
export * as auth from "./auth.ts";
export * as notifications from "./notifications.ts";
