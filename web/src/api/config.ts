// The one address rule of the console: explicit base, else the build setting,
// else the local development platform (the simulator's default address).

export const DEFAULT_API_BASE = "http://127.0.0.1:4200/api/v1";
export const DEFAULT_API_BASE_ENV = "VITE_API_BASE";

export interface ApiBaseOptions {
  /** Explicit API base; wins over the build setting. */
  apiBase?: string;
  /** Name of the build setting that holds the API base (default "VITE_API_BASE"). */
  apiBaseEnv?: string;
}

/** A build setting by name (Vite inlines `import.meta.env` as one object). */
export function buildSetting(name: string): string | undefined {
  const env = import.meta.env as unknown as Record<string, unknown>;
  const value = env[name];
  return typeof value === "string" ? value : undefined;
}

function trimSlash(url: string): string {
  return url.replace(/\/+$/, "");
}

export function resolveApiBase(options: ApiBaseOptions = {}): string {
  const explicit = options.apiBase?.trim();
  if (explicit) return trimSlash(explicit);
  const fromEnv = buildSetting(options.apiBaseEnv ?? DEFAULT_API_BASE_ENV)?.trim();
  if (fromEnv) return trimSlash(fromEnv);
  return DEFAULT_API_BASE;
}

/** The API base without its trailing `/api/v1`: for clients that append it themselves. */
export function platformRoot(apiBase: string = resolveApiBase()): string {
  return apiBase.replace(/\/api\/v1\/?$/, "");
}

/** Base of the shared product catalogue (`/products...`): the API base without a trailing `/quorin`. */
export function productCatalogBase(apiBase: string = resolveApiBase()): string {
  return apiBase.replace(/\/quorin\/?$/, "");
}
