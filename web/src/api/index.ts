export * from "./config";
export * from "./core";
export * from "./request";
export * from "./endpoint";
export * from "./kit";
export * from "./query";
export * from "./reach";
