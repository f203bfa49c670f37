// The enterprise administration console's client and endpoint families.
export * from "./client";
export * from "./keys";
export * from "./overview";
export * from "./members";
export * from "./effective-permissions";
export * from "./roles";
export * from "./departments";
export * from "./sub-admins";
export * from "./shop-binding";
export * from "./requests";
export * from "./settings";
