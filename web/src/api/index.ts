export * from "./config";
export * from "./request";
export * from "./endpoint";
export * from "./kit";
