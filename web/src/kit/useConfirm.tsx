import { Alert, Button, Input, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";
import { useCallback, useRef, useState, type ReactNode } from "react";
import { fieldLimit } from "./fieldLimit";
import { errorText } from "./format";

export interface ConfirmRequest {
  title: ReactNode;
  body?: ReactNode;
  reasonRequired?: boolean;
  reasonLabel?: string;
  confirmText?: string;
  cancelText?: string;
  tone?: "primary" | "danger" | "warning" | "success" | "default" | "secondary";
  /** The longest reason the platform accepts: a counter at the field, confirm blocked past it. */
  reasonMax?: number;
  /**
   * The save itself, run while the dialog stays open: a failure shows inside
   * the dialog and keeps it (and the typed reason) open; only a success closes it.
   */
  onConfirm?: (result: { reason?: string }) => Promise<unknown>;
}

/** false when cancelled; otherwise the trimmed reason (undefined when blank). */
export type ConfirmResult = false | { reason?: string };

/**
 * `const { confirm, dialog } = useConfirm();` render `{dialog}` once, then
 * `const r = await confirm({ title: "作废该码？", reasonRequired: true, tone: "danger" });`
 */
export function useConfirm(): { confirm: (req: ConfirmRequest) => Promise<ConfirmResult>; dialog: ReactNode } {
  const [request, setRequest] = useState<ConfirmRequest | null>(null);
  const [reason, setReason] = useState("");
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState("");
  const resolver = useRef<((r: ConfirmResult) => void) | null>(null);

  const settle = useCallback((result: ConfirmResult) => {
    const resolve = resolver.current;
    resolver.current = null;
    setRequest(null);
    resolve?.(result);
  }, []);

  const confirm = useCallback((req: ConfirmRequest) => {
    // A second request supersedes an open one, which counts as cancelled.
    resolver.current?.(false);
    setReason("");
    setSaving(false);
    setRefusal("");
    setRequest(req);
    return new Promise<ConfirmResult>((resolve) => {
      resolver.current = resolve;
    });
  }, []);

  const trimmed = reason.trim();
  const limit = request?.reasonMax !== undefined ? fieldLimit(reason, request.reasonMax) : undefined;
  const blocked = (!!request?.reasonRequired && trimmed === "") || !!limit?.over || saving;
  const accept = async () => {
    const result = { reason: trimmed === "" ? undefined : trimmed };
    const save = request?.onConfirm;
    if (!save) return settle(result);
    setSaving(true);
    setRefusal("");
    try {
      await save(result);
    } catch (error) {
      setRefusal(errorText(error));
      return;
    } finally {
      setSaving(false);
    }
    settle(result);
  };
  const dialog = (
    <Modal
      isOpen={request !== null}
      onClose={() => !saving && settle(false)}
      size="sm"
      placement="center"
      backdrop="blur"
    >
      <ModalContent>
        {request ? (
          <>
            <ModalHeader>{request.title}</ModalHeader>
            <ModalBody>
              {request.body ? <div className="text-sm text-default-600">{request.body}</div> : null}
              {request.reasonRequired ? (
                <Input
                  autoFocus
                  label={request.reasonLabel ?? "原因"}
                  labelPlacement="outside"
                  placeholder="请填写原因"
                  value={reason}
                  onValueChange={setReason}
                  {...limit?.props}
                />
              ) : null}
              {refusal ? <Alert color="danger" title={refusal} /> : null}
            </ModalBody>
            <ModalFooter>
              <Button variant="light" isDisabled={saving} onPress={() => settle(false)}>
                {request.cancelText ?? "取消"}
              </Button>
              <Button
                color={request.tone ?? "primary"}
                isDisabled={blocked}
                isLoading={saving}
                onPress={() => void accept()}
              >
                {request.confirmText ?? "确认"}
              </Button>
            </ModalFooter>
          </>
        ) : null}
      </ModalContent>
    </Modal>
  );
  return { confirm, dialog };
}
