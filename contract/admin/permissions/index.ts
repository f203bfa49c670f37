// The shared permission catalogue of enterprise administration.
export * from "./catalogue.ts";
export * from "./role-templates.ts";
export * from "./data-scope.ts";
