import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";
import type { ReactNode } from "react";

export interface FormDialogProps {
  isOpen: boolean;
  title: string;
  onClose: () => void;
  cancelLabel: string;
  submitLabel: string;
  onSubmit: () => void;
  busy?: boolean;
  submitDisabled?: boolean;
  /** A failed submit, shown inline in red; the dialog stays open. */
  error?: string;
  children: ReactNode;
}

export function FormDialog(p: FormDialogProps) {
  return (
    <Modal
      isOpen={p.isOpen}
      onOpenChange={(open) => (open ? undefined : p.onClose())}
      size="lg"
      scrollBehavior="inside"
    >
      <ModalContent>
        <ModalHeader>{p.title}</ModalHeader>
        <ModalBody>
          {p.children}
          {p.error ? (
            <p role="alert" className="text-sm text-danger">
              {p.error}
            </p>
          ) : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={p.onClose}>
            {p.cancelLabel}
          </Button>
          <Button color="primary" isLoading={p.busy} isDisabled={p.submitDisabled} onPress={p.onSubmit}>
            {p.submitLabel}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
