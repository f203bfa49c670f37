import { Button, Input, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";
import { useState } from "react";
import type { Product } from "../../api/products";
import { renamedTitle } from "./packing";

/** "改商品名": the title prefilled; saving is possible only with a new, non-blank title. */
export function RenameDialog({
  product,
  onCancel,
  onSave,
}: {
  product: Product;
  onCancel: () => void;
  onSave: (title: string) => void;
}) {
  const [title, setTitle] = useState(product.title);
  const changed = renamedTitle(product.title, title) !== undefined;
  return (
    <Modal isOpen onClose={onCancel} size="sm" placement="center" backdrop="blur">
      <ModalContent>
        <ModalHeader>改商品名</ModalHeader>
        <ModalBody>
          <Input
            autoFocus
            label="商品名"
            labelPlacement="outside"
            value={title}
            onValueChange={setTitle}
            onKeyDown={(e) => {
              if (e.key === "Enter" && changed) onSave(title);
            }}
          />
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={onCancel}>
            取消
          </Button>
          <Button color="primary" isDisabled={!changed} onPress={() => onSave(title)}>
            保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
