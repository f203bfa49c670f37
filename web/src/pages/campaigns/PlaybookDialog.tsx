import {
  Button,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Select,
  SelectItem,
} from "@heroui/react";
import { useState } from "react";
import type { Playbook, PlaybookParam } from "@/api/campaigns";
import { AlertPair } from "@/kit";
import { paramsBlocked, playbookParams } from "./campaign-logic";
import { useCreateFromPlaybook } from "./useCampaigns";

function ParamInput({ p, value, onChange }: { p: PlaybookParam; value: string; onChange: (v: string) => void }) {
  const label = `${p.label}${p.required ? " *" : ""}`;
  if (p.type === "enum" || p.options?.length) {
    return (
      <Select
        variant="bordered"
        size="sm"
        label={label}
        placeholder="请选择"
        selectedKeys={value ? [value] : []}
        onSelectionChange={(keys) => onChange(String(Array.from(keys)[0] ?? ""))}
      >
        {(p.options ?? []).map((o) => (
          <SelectItem key={o}>{o}</SelectItem>
        ))}
      </Select>
    );
  }
  const type = p.type === "number" ? "number" : p.type === "date" ? "date" : "text";
  const list = p.type === "string[]";
  return (
    <Input
      variant="bordered"
      size="sm"
      label={label}
      type={type}
      placeholder={list ? "逗号分隔" : undefined}
      description={list ? "多个值用逗号分隔" : undefined}
      value={value}
      onValueChange={onChange}
    />
  );
}

/** The playbook's parameters; a failure stays inside, a success closes and resets it. */
export function PlaybookDialog({
  playbook,
  onClose,
  onCreated,
}: {
  playbook: Playbook | null;
  onClose: () => void;
  onCreated: (id: string) => void;
}) {
  const [values, setValues] = useState<Record<string, string>>({});
  const create = useCreateFromPlaybook((id) => {
    setValues({});
    onCreated(id);
  });
  const close = () => {
    setValues({});
    create.reset();
    onClose();
  };
  const params = playbook?.params ?? [];
  return (
    <Modal isOpen={playbook !== null} onClose={close} size="lg" scrollBehavior="inside">
      <ModalContent>
        {playbook ? (
          <>
            <ModalHeader className="flex flex-col gap-1">
              <span>{playbook.name}</span>
              {playbook.description ? (
                <span className="text-xs font-normal text-default-500">{playbook.description}</span>
              ) : null}
            </ModalHeader>
            <ModalBody className="flex flex-col gap-3">
              {params.length === 0 ? (
                <p className="text-sm text-default-600">此玩法无需填写参数,直接创建即可。</p>
              ) : (
                params.map((p) => (
                  <ParamInput
                    key={p.key}
                    p={p}
                    value={values[p.key] ?? ""}
                    onChange={(v) => setValues((s) => ({ ...s, [p.key]: v }))}
                  />
                ))
              )}
              <AlertPair error={create.alerts.props.error} onClose={create.alerts.clear} />
            </ModalBody>
            <ModalFooter>
              <Button variant="light" onPress={close}>
                取消
              </Button>
              <Button
                color="primary"
                isDisabled={paramsBlocked(params, values)}
                isLoading={create.busy}
                onPress={() => void create.perform({ playbookId: playbook.id, params: playbookParams(params, values) })}
              >
                创建活动
              </Button>
            </ModalFooter>
          </>
        ) : null}
      </ModalContent>
    </Modal>
  );
}
