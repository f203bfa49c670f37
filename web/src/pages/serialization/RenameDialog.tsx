import { Alert, Button, Input, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";
import { PRODUCT_TITLE_MAX_CHARS } from "@contract/limits.ts";
import { useState } from "react";
import type { Product } from "../../api/products";
import { errorText, fieldLimit } from "../../kit";
import { renamedTitle } from "./packing";

/**
 * "改商品名": the title prefilled; saving is possible only with a new, non-blank
 * title within the platform's length. The dialog stays open until the save
 * succeeds: a refusal shows here, with the typed title kept.
 */
export function RenameDialog({
  product,
  onCancel,
  onSave,
}: {
  product: Product;
  onCancel: () => void;
  /** Rejects when the platform refuses. */
  onSave: (title: string) => Promise<unknown>;
}) {
  const [title, setTitle] = useState(product.title);
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState("");
  const limit = fieldLimit(title, PRODUCT_TITLE_MAX_CHARS);
  const ready = renamedTitle(product.title, title) !== undefined && !limit.over && !saving;
  const save = async () => {
    if (!ready) return;
    setSaving(true);
    setRefusal("");
    try {
      await onSave(title);
    } catch (error) {
      setRefusal(errorText(error));
    } finally {
      setSaving(false);
    }
  };
  return (
    <Modal isOpen onClose={() => !saving && onCancel()} size="sm" placement="center" backdrop="blur">
      <ModalContent>
        <ModalHeader>改商品名</ModalHeader>
        <ModalBody>
          <Input
            autoFocus
            label="商品名"
            labelPlacement="outside"
            value={title}
            onValueChange={setTitle}
            {...limit.props}
            onKeyDown={(e) => {
              if (e.key === "Enter") void save();
            }}
          />
          {refusal ? <Alert color="danger" title={refusal} /> : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="light" isDisabled={saving} onPress={onCancel}>
            取消
          </Button>
          <Button color="primary" isDisabled={!ready} isLoading={saving} onPress={() => void save()}>
            保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
