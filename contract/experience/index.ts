// The experience renderer and its tree types (builder preview and scan landing page).
export * from "./types.ts";
export * from "./render.ts";
export { cleanCustomHtml, safeUrl } from "./sanitize.ts";
