// Attachments of the next message: what is accepted (media, PDF, plain text,
// Markdown, JSON; at most 50 MB), the refusal texts, and the upload through
// the gateway (`attachments.upload`, which answers with a token for
// `chat.send`).

export type AttachmentStatus = "uploading" | "uploaded" | "failed";

export interface Attachment {
  id: string;
  filename: string;
  mime: string;
  size: number;
  status: AttachmentStatus;
  token?: string;
  previewDataUrl?: string;
  errorMessage?: string;
}

export const ATTACHMENT_LIMIT_MB = 50;
export const ATTACHMENT_LIMIT = ATTACHMENT_LIMIT_MB * 1024 * 1024;
const EXACT = new Set(["application/pdf", "text/plain", "text/markdown", "application/json"]);

export const isAcceptedMime = (mime: string) => /^(image|audio|video)\//.test(mime) || EXACT.has(mime);

/** Why a file is refused, or null when it may be uploaded. */
export function refusal(file: { type: string; size: number }): string | null {
  if (!isAcceptedMime(file.type)) return `不支持的 MIME: ${file.type || "(未知)"}`;
  if (file.size > ATTACHMENT_LIMIT) return `超过 ${ATTACHMENT_LIMIT_MB} MB 上限`;
  return null;
}

const rand4 = () => Math.random().toString(36).slice(2, 6).padEnd(4, "0");
export const newAttachmentId = (now = Date.now()) => `att_${now}_${rand4()}`;

/** The base64 content of a data URL ("data:…;base64,XXXX"). */
export function dataUrlBase64(url: string): string {
  const at = url.indexOf(",");
  return at >= 0 ? url.slice(at + 1) : "";
}

/** Reads a file as a data URL. */
export function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("读取文件失败"));
    reader.readAsDataURL(file);
  });
}

/** The upload token of an `attachments.upload` reply. */
export function uploadToken(reply: unknown): string {
  const token = reply && typeof reply === "object" ? (reply as { token?: unknown }).token : undefined;
  if (typeof token !== "string" || !token) throw new Error("server 未返回 token");
  return token;
}

/** Tokens of the uploaded attachments, in order. */
export const uploadedTokens = (list: readonly Attachment[]) =>
  list.flatMap((a) => (a.status === "uploaded" && a.token ? [a.token] : []));
