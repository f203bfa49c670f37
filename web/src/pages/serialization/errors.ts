/** The text shown for a failed request: the error's own message (the platform's answer). */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
