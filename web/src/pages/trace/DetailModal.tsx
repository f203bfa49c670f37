import { Modal, ModalBody, ModalContent, ModalHeader } from "@heroui/react";
import { formatValue } from "@/kit";

export interface Detail {
  subtitle: string;
  value: unknown;
}

/** "明细": a record in the generic form, under the subject it belongs to. */
export function DetailModal({ detail, onClose }: { detail: Detail | null; onClose: () => void }) {
  return (
    <Modal isOpen={detail !== null} onClose={onClose} size="lg" placement="center">
      <ModalContent>
        {detail ? (
          <>
            <ModalHeader className="flex flex-col gap-1">
              明细
              <span className="font-mono text-xs font-normal text-default-500">{detail.subtitle}</span>
            </ModalHeader>
            <ModalBody className="pb-6">
              <p className="whitespace-pre-wrap break-all text-sm">{formatValue(detail.value)}</p>
            </ModalBody>
          </>
        ) : null}
      </ModalContent>
    </Modal>
  );
}
