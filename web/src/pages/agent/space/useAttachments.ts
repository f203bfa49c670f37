// The attachments of the next message: each accepted file is read and
// uploaded at once; refused and failed ones stay listed with their reason.
import { useCallback, useState } from "react";
import type { GatewayClient } from "../gateway/client";
import { dataUrlBase64, newAttachmentId, readDataUrl, refusal, uploadToken, type Attachment } from "./attachments";

export function useAttachments(client: GatewayClient | null) {
  const [list, setList] = useState<Attachment[]>([]);
  const patch = (id: string, change: Partial<Attachment>) =>
    setList((l) => l.map((a) => (a.id === id ? { ...a, ...change } : a)));

  const add = useCallback(
    (files: readonly File[]) => {
      for (const file of files) {
        const base: Attachment = {
          id: newAttachmentId(),
          filename: file.name,
          mime: file.type,
          size: file.size,
          status: "uploading",
        };
        const refused = refusal(file);
        if (refused) {
          setList((l) => [...l, { ...base, status: "failed", errorMessage: refused }]);
          continue;
        }
        setList((l) => [...l, base]);
        void (async () => {
          try {
            const url = await readDataUrl(file);
            if (file.type.startsWith("image/")) patch(base.id, { previewDataUrl: url });
            if (!client) throw new Error("Gateway 未连接");
            const reply = await client.call("attachments.upload", {
              filename: file.name,
              mime: file.type,
              size: file.size,
              base64: dataUrlBase64(url),
            });
            patch(base.id, { status: "uploaded", token: uploadToken(reply) });
          } catch (e) {
            patch(base.id, { status: "failed", errorMessage: e instanceof Error ? e.message : String(e) });
          }
        })();
      }
    },
    [client],
  );
  const remove = useCallback((id: string) => setList((l) => l.filter((a) => a.id !== id)), []);
  const clear = useCallback(() => setList([]), []);
  return { list, add, remove, clear };
}
