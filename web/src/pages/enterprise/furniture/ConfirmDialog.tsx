import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";

export interface ConfirmDialogProps {
  isOpen: boolean;
  title: string;
  description: string;
  tone: "danger" | "warning";
  confirmLabel: string;
  cancelLabel: string;
  busy?: boolean;
  busyLabel?: string;
  /** A failure of the confirmed action, shown inline; the dialog stays open. */
  error?: string;
  onConfirm: () => void;
  onCancel: () => void;
  /** The action is blocked (the description says why). */
  confirmDisabled?: boolean;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <Modal
      isOpen={props.isOpen}
      onOpenChange={(open) => (open ? undefined : props.onCancel())}
      size="md"
      backdrop="blur"
    >
      <ModalContent>
        <ModalHeader>{props.title}</ModalHeader>
        <ModalBody>
          <p className="text-sm text-default-700">{props.description}</p>
          {props.error ? (
            <p role="alert" className="text-sm text-danger">
              {props.error}
            </p>
          ) : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={props.onCancel}>
            {props.cancelLabel}
          </Button>
          <Button
            color={props.tone}
            isLoading={props.busy}
            isDisabled={props.confirmDisabled}
            onPress={props.onConfirm}
          >
            {props.busy && props.busyLabel ? props.busyLabel : props.confirmLabel}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
