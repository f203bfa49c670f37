import { Button, Spinner } from "@heroui/react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import {
  isSignedIn,
  listenNativeChanges,
  localUserKey,
  onTokensChanged,
  reconcileIsImmediate,
  reconcileWithNative,
  scopeList,
  signOut,
} from "../../session";
import { ACCESS_RECHECK_MS, checkProductAccess, type AccessResult } from "./checkAccess";

interface TaggedResult {
  key: string;
  result: AccessResult;
}

/** Who is asking: product, user key and scopes; a change of any re-checks. */
function accessKey(productId: string): string | null {
  if (!isSignedIn()) return null;
  return JSON.stringify([productId, localUserKey() ?? "", scopeList()]);
}

// A check sent at boot, before the first render, for the session the page
// opened with; the gate's first check of that key takes its answer over.
let bootCheck: { key: string; result: Promise<AccessResult> } | null = null;

/**
 * A signed-in start asks at once, ahead of the page's own reads, instead of
 * after the first render (which waits for the console's chunks). Only when
 * the session needs no reconciling first (the desktop reads its own).
 */
export function checkAccessAtBoot(productId: string): void {
  const key = reconcileIsImmediate() ? accessKey(productId) : null;
  bootCheck = key === null ? null : { key, result: checkProductAccess(productId) };
}

function takeBootCheck(key: string): Promise<AccessResult> | null {
  const early = bootCheck;
  bootCheck = null;
  return early?.key === key ? early.result : null;
}

function StatusScreen({ children }: { children: ReactNode }) {
  return (
    <div className="flex h-full min-h-screen w-full items-center justify-center p-6">
      <div className="flex w-full max-w-[480px] flex-col items-center gap-3 text-center">{children}</div>
    </div>
  );
}

/**
 * Keeps the console closed until the platform confirms the signed-in account
 * may use this product. Signed-out users pass straight to the router, which
 * sends them to the sign-in page.
 */
export function ProductAccessGate({ productId, children }: { productId: string; children?: ReactNode }) {
  // When reconciling has nothing to wait for, the first render already shows
  // its outcome (no "verifying" frame for a signed-out visitor).
  const [reconciled, setReconciled] = useState(reconcileIsImmediate);
  const [key, setKey] = useState<string | null>(() => (reconcileIsImmediate() ? accessKey(productId) : null));
  const [last, setLast] = useState<TaggedResult | null>(null);
  const [tick, setTick] = useState(0);
  const [checking, setChecking] = useState(false);
  const [signOutError, setSignOutError] = useState<string | null>(null);
  const inflight = useRef<AbortController | null>(null);
  const wasMounted = useRef(false);
  // The console has been shown for this session; only a refusal or a sign-out
  // takes it away again, so a failed re-check never loses work in the pages.
  const wasUp = useRef(false);

  useEffect(() => {
    let live = true;
    const stop = listenNativeChanges();
    reconcileWithNative()
      .catch(() => false)
      .finally(() => {
        if (!live) return;
        setKey(accessKey(productId));
        setReconciled(true);
      });
    return () => {
      live = false;
      stop();
    };
  }, [productId]);

  // Token changes may change the key; a store of the same key still re-checks.
  useEffect(
    () =>
      onTokensChanged(() => {
        setKey(accessKey(productId));
        setTick((t) => t + 1);
      }),
    [productId],
  );

  const recheck = useCallback(() => {
    setKey(accessKey(productId));
    setTick((t) => t + 1);
  }, [productId]);

  useEffect(() => {
    window.addEventListener("focus", recheck);
    const timer = setInterval(recheck, ACCESS_RECHECK_MS);
    return () => {
      window.removeEventListener("focus", recheck);
      clearInterval(timer);
    };
  }, [recheck]);

  // A result belongs to one session: after a sign-out or an expiry, the next
  // sign-in (even as the same user) is checked afresh, not judged by it.
  useEffect(() => {
    if (key === null) setLast(null);
  }, [key]);

  useEffect(() => {
    if (!reconciled || key === null) return;
    inflight.current?.abort();
    const ctrl = new AbortController();
    inflight.current = ctrl;
    setChecking(true);
    void (takeBootCheck(key) ?? checkProductAccess(productId, ctrl.signal)).then((result) => {
      // A superseded or aborted check never overwrites a newer result.
      if (ctrl.signal.aborted || inflight.current !== ctrl) return;
      inflight.current = null;
      setChecking(false);
      setLast({ key, result });
    });
    return () => ctrl.abort();
  }, [reconciled, key, tick, productId]);

  const waiting = (
    <StatusScreen>
      <Spinner aria-label="正在验证应用授权" />
      <h1 className="text-lg font-semibold text-foreground">正在验证应用授权</h1>
      <p className="text-sm text-default-500">请稍候…</p>
    </StatusScreen>
  );
  const current = key !== null && last && last.key === key ? last.result : null;
  const unverified = current !== null && !current.allowed && !current.refused;
  if (key === null || (current && !current.allowed && current.refused)) wasUp.current = false;
  const keptUp = reconciled && key !== null && wasUp.current && unverified;
  const visible = reconciled && (key === null || current?.allowed === true || keptUp);
  if (visible && key !== null) wasUp.current = true;
  // While a check runs after the console was already up (a sign-in, a token
  // change), the tree stays mounted but hidden, so work in flight there (the
  // sign-in page finishing its sign-in) is not torn down; a refusal unmounts it.
  // While the native session is read, a locally signed-out console already
  // mounts (hidden), so the sign-in page loads in parallel with the read.
  const mounted =
    visible || (reconciled && wasMounted.current && (checking || !current)) || (!reconciled && !isSignedIn());
  wasMounted.current = mounted;

  let screen: ReactNode = null;
  if (!visible) {
    screen =
      !reconciled || !current || checking ? (
        waiting
      ) : current.allowed ? null : (
        <StatusScreen>
          <h1 className="text-lg font-semibold text-foreground">无法进入此应用</h1>
          <p className="text-sm text-default-600">{current.message}</p>
          {signOutError ? <p className="text-sm text-danger">{signOutError}</p> : null}
          <div className="mt-2 flex gap-3">
            <Button color="primary" onPress={recheck}>
              重新检查
            </Button>
            <Button
              variant="flat"
              onPress={() => {
                setSignOutError(null);
                signOut({ redirectTo: "/login" }).catch((e: unknown) =>
                  setSignOutError(e instanceof Error ? e.message : String(e)),
                );
              }}
            >
              退出当前账号
            </Button>
          </div>
        </StatusScreen>
      );
  }
  const notice =
    keptUp && current && !current.allowed ? (
      <div
        role="alert"
        className="fixed inset-x-0 top-0 z-50 flex items-center justify-center gap-3 bg-warning-50 px-4 py-2 text-sm text-warning-700"
      >
        <span>{current.message}</span>
        <Button size="sm" variant="flat" isLoading={checking} onPress={recheck}>
          重新检查
        </Button>
      </div>
    ) : null;
  return (
    <>
      {screen}
      {notice}
      <div style={{ display: visible ? "contents" : "none" }}>{mounted ? children : null}</div>
    </>
  );
}
