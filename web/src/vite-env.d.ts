/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Platform API base, e.g. http://127.0.0.1:4200/api/v1 */
  readonly VITE_API_BASE?: string;
  /** "true" switches the session client to placeholder tokens (no platform calls). */
  readonly VITE_MOCK_AUTH?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
