import { Alert } from "@heroui/react";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { errorText } from "./format";

export interface AlertPairProps {
  error?: ReactNode;
  success?: ReactNode;
  onClose?: () => void;
}

/**
 * Error and success messages of a form or action; nothing when both are empty.
 * Each message is an alert of its own (HeroUI's Alert carries the role), so the
 * wrapper has none: a nested alert would announce, and match, twice.
 */
export function AlertPair({ error, success, onClose }: AlertPairProps) {
  if (!error && !success) return null;
  return (
    <div className="flex flex-col gap-2">
      {error ? <Alert color="danger" title={error} isClosable={!!onClose} onClose={onClose} /> : null}
      {success ? <Alert color="success" title={success} isClosable={!!onClose} onClose={onClose} /> : null}
    </div>
  );
}

/**
 * State for one AlertPair: `report` shows a success, `fail` a failure's own
 * message (each replacing the other), `clear` hides both; spread `props`
 * into the AlertPair.
 */
export function useAlertPair() {
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");
  const report = useCallback((ok: string) => {
    setError("");
    setSuccess(ok);
  }, []);
  const fail = useCallback((e: unknown) => {
    setSuccess("");
    setError(errorText(e));
  }, []);
  const clear = useCallback(() => {
    setError("");
    setSuccess("");
  }, []);
  const props = useMemo(() => ({ error, success, onClose: clear }), [error, success, clear]);
  return { report, fail, clear, props };
}
