import { Alert, Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";
import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";

export interface OneTimeValueDialogProps {
  isOpen: boolean;
  value: string;
  label?: string;
  hint?: string;
  onClose: () => void;
}

/** Shows a secret once; only the explicit button closes it. */
export function OneTimeValueDialog({ isOpen, value, label, hint, onClose }: OneTimeValueDialogProps) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!isOpen) setCopied(false);
  }, [isOpen]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(value);
      setCopied(true);
    } catch {
      // clipboard refused: the value stays selectable in the box
    }
  };
  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      size="lg"
      backdrop="blur"
      placement="center"
      isDismissable={false}
      isKeyboardDismissDisabled
      hideCloseButton
    >
      <ModalContent>
        <ModalHeader>{label ?? "请立即保存"}</ModalHeader>
        <ModalBody>
          <Alert color="warning" title="只显示这一次" description={hint ?? "关闭后无法再次查看,请先复制并妥善保存。"} />
          <div className="relative rounded-lg border border-divider bg-content2 p-3 pr-10">
            <code className="block select-all break-all font-mono text-sm">{value}</code>
            <Button
              isIconOnly
              size="sm"
              variant="light"
              className="absolute right-1 top-1"
              aria-label={copied ? "已复制" : "复制"}
              onPress={copy}
            >
              {copied ? <Check size={14} /> : <Copy size={14} />}
            </Button>
          </div>
        </ModalBody>
        <ModalFooter>
          <Button color="primary" onPress={onClose}>
            我已复制并保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
