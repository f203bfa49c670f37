import { request } from "../../api/request";

export const ACCESS_TIMEOUT_MS = 10_000;

/** The platform's access check of a product for the signed-in account. */
export const accessPath = (productId: string) => `/platform/products/${encodeURIComponent(productId)}/access`;
export const ACCESS_RECHECK_MS = 60_000;

export const TEXT_TIMEOUT = "应用授权验证超时，请重试。";
export const TEXT_FORBIDDEN = "当前账号未获授权使用此应用，请联系管理员单独授权。";
export const TEXT_UNAVAILABLE = "暂时无法验证应用授权，请重试。";
export const TEXT_INVALID = "应用授权验证失败，请重试。";

/**
 * `refused`: the platform answered that this account may not use the product.
 * Otherwise the platform could not be asked or gave no usable answer: access
 * is unverified, not denied.
 */
export type AccessResult = { allowed: true } | { allowed: false; refused: boolean; message: string };

/**
 * Asks the platform whether the signed-in account may use the product.
 * `signal` aborts a superseded check; the time-out aborts a slow one.
 */
export async function checkProductAccess(
  productId: string,
  signal?: AbortSignal,
  timeoutMs: number = ACCESS_TIMEOUT_MS,
): Promise<AccessResult> {
  const ctrl = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    ctrl.abort();
  }, timeoutMs);
  const onOuterAbort = () => ctrl.abort();
  signal?.addEventListener("abort", onOuterAbort);
  try {
    const res = await request(accessPath(productId), { signal: ctrl.signal });
    if (res.status === 403) return { allowed: false, refused: true, message: TEXT_FORBIDDEN };
    if (!res.ok) return { allowed: false, refused: false, message: TEXT_UNAVAILABLE };
    let body: unknown;
    try {
      body = await res.json();
    } catch {
      return { allowed: false, refused: false, message: timedOut ? TEXT_TIMEOUT : TEXT_INVALID };
    }
    const b = body as { productId?: unknown; authorized?: unknown } | null;
    if (!b || b.productId !== productId || b.authorized !== true) {
      return { allowed: false, refused: true, message: TEXT_INVALID };
    }
    return { allowed: true };
  } catch {
    // A network failure has no status: the platform could not be asked.
    return { allowed: false, refused: false, message: timedOut ? TEXT_TIMEOUT : TEXT_UNAVAILABLE };
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener("abort", onOuterAbort);
  }
}
