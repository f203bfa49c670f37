import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader, Spinner, Tab, Tabs } from "@heroui/react";
import { ImagePlus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { AVATAR_MAX_BYTES, type IdentityApi } from "./identity";
import { presetGallery, type Gallery } from "./presetAvatars";
import { UserAvatar } from "./UserAvatar";

export interface AvatarDialogProps {
  isOpen: boolean;
  onClose(): void;
  api: IdentityApi;
  name: string;
  currentUrl?: string;
  onSaved(avatarUrl: string): void;
}

type Choice = { kind: "preset"; url: string } | { kind: "upload"; file: File; preview: string };

const GALLERIES: { key: Gallery; label: string }[] = [
  { key: "people", label: "人物" },
  { key: "abstract", label: "抽象" },
];

/** Absolute address of a same-origin preset image, as the platform stores it. */
function absolute(path: string): string {
  return new URL(path, window.location.href).toString();
}

export function AvatarDialog({ isOpen, onClose, api, name, currentUrl, onSaved }: AvatarDialogProps) {
  const [tab, setTab] = useState<"preset" | "upload">("preset");
  const [choice, setChoice] = useState<Choice | null>(null);
  const [saving, setSaving] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!isOpen) return;
    setChoice(null);
    setTab("preset");
    setSaving(false);
  }, [isOpen]);

  useEffect(() => {
    const c = choice;
    return () => {
      if (c?.kind === "upload") URL.revokeObjectURL(c.preview);
    };
  }, [choice]);

  const pickFile = (file: File | undefined) => {
    // Over the limit (or not an image): ignored, the earlier choice stays.
    if (!file || file.size > AVATAR_MAX_BYTES) return;
    if (file.type && file.type !== "image/png" && file.type !== "image/jpeg") return;
    setChoice({ kind: "upload", file, preview: URL.createObjectURL(file) });
  };

  const save = async () => {
    if (!choice) return;
    setSaving(true);
    try {
      const url = choice.kind === "preset" ? await api.savePreset(absolute(choice.url)) : await api.upload(choice.file);
      onSaved(url);
      onClose();
    } catch {
      // The dialog stays open with its choice.
    } finally {
      setSaving(false);
    }
  };

  const preview = choice ? (choice.kind === "preset" ? choice.url : choice.preview) : currentUrl;

  return (
    <Modal isOpen={isOpen} onClose={onClose} size="2xl" placement="center" backdrop="blur" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader>更换头像</ModalHeader>
        <ModalBody>
          <div className="flex items-center gap-4">
            <UserAvatar name={name} url={preview} size={80} />
            <span className="text-sm text-default-500">预览</span>
          </div>
          <Tabs aria-label="头像来源" selectedKey={tab} onSelectionChange={(k) => setTab(k as "preset" | "upload")}>
            <Tab key="preset" title="预设画廊">
              <div className="flex flex-col gap-4">
                {GALLERIES.map((g) => (
                  <section key={g.key}>
                    <h3 className="mb-2 text-xs font-medium text-default-500">{g.label}</h3>
                    <div className="grid grid-cols-6 gap-2">
                      {presetGallery(g.key).map((url, i) => {
                        const chosen = choice?.kind === "preset" && choice.url === url;
                        return (
                          <button
                            key={url}
                            type="button"
                            aria-label={`${g.label} ${i + 1}`}
                            aria-pressed={chosen}
                            onClick={() => setChoice({ kind: "preset", url })}
                            className={`overflow-hidden rounded-full ring-2 ring-offset-2 ring-offset-content1 ${chosen ? "ring-primary" : "ring-transparent hover:ring-default-300"}`}
                          >
                            <img src={url} alt="" className="aspect-square w-full" loading="lazy" />
                          </button>
                        );
                      })}
                    </div>
                  </section>
                ))}
              </div>
            </Tab>
            <Tab key="upload" title="上传图片">
              <button
                type="button"
                onClick={() => fileInput.current?.click()}
                onDragOver={(e) => e.preventDefault()}
                onDrop={(e) => {
                  e.preventDefault();
                  pickFile(e.dataTransfer.files[0]);
                }}
                className="flex w-full flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed border-default-300 py-10 text-sm text-default-500 hover:bg-default-100"
              >
                <ImagePlus size={24} />
                点击选择图片 · JPG/PNG ≤2MB
              </button>
              <input
                ref={fileInput}
                type="file"
                accept="image/png,image/jpeg"
                className="hidden"
                data-testid="avatar-file"
                onChange={(e) => {
                  pickFile(e.target.files?.[0]);
                  e.target.value = "";
                }}
              />
            </Tab>
          </Tabs>
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={onClose}>
            取消
          </Button>
          <Button color="primary" isDisabled={!choice || saving} onPress={() => void save()}>
            {saving ? <Spinner size="sm" color="current" aria-label="保存中" /> : null}
            保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
