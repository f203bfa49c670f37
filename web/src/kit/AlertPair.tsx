import { Alert } from "@heroui/react";
import type { ReactNode } from "react";

export interface AlertPairProps {
  error?: ReactNode;
  success?: ReactNode;
  onClose?: () => void;
}

/** Error and success messages of a form or action; nothing when both are empty. */
export function AlertPair({ error, success, onClose }: AlertPairProps) {
  if (!error && !success) return null;
  return (
    <div role="alert" className="flex flex-col gap-2">
      {error ? <Alert color="danger" title={error} isClosable={!!onClose} onClose={onClose} /> : null}
      {success ? <Alert color="success" title={success} isClosable={!!onClose} onClose={onClose} /> : null}
    </div>
  );
}
