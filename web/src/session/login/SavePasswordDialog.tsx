import { Button, Modal, ModalBody, ModalContent, ModalFooter } from "@heroui/react";

export interface SavePasswordDialogProps {
  isOpen: boolean;
  prompt: string;
  yes: string;
  no: string;
  onAnswer(accept: boolean): void;
}

/** Our own confirmation (the browser's `confirm` blocks the page and cannot be styled or tested). */
export function SavePasswordDialog({ isOpen, prompt, yes, no, onAnswer }: SavePasswordDialogProps) {
  return (
    <Modal
      isOpen={isOpen}
      onOpenChange={(open) => {
        if (!open) onAnswer(false);
      }}
      placement="center"
      size="sm"
      hideCloseButton
      isDismissable
      aria-label={prompt}
    >
      <ModalContent>
        <ModalBody className="pt-6">
          <p>{prompt}</p>
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={() => onAnswer(false)}>
            {no}
          </Button>
          <Button color="primary" onPress={() => onAnswer(true)} autoFocus>
            {yes}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
