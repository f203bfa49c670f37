import type { KitCall } from "../../api";

export interface Profile {
  displayName?: string;
  email?: string;
  avatarUrl?: string;
}

export interface IdentityApi {
  getMe(): Promise<Profile>;
  savePreset(presetUrl: string): Promise<string>;
  upload(file: Blob): Promise<string>;
}

export const AVATAR_MAX_BYTES = 2_097_152;

function avatarOf(value: unknown): string {
  const url = (value as { avatarUrl?: unknown } | null)?.avatarUrl;
  if (typeof url !== "string") throw new Error("头像保存结果缺少 avatarUrl");
  return url;
}

export function createIdentityApi(call: KitCall): IdentityApi {
  return {
    async getMe() {
      const me = (await call("/users/me")) as Record<string, unknown> | undefined;
      const text = (v: unknown) => (typeof v === "string" ? v : undefined);
      return { displayName: text(me?.displayName), email: text(me?.email), avatarUrl: text(me?.avatarUrl) };
    },
    async savePreset(presetUrl) {
      return avatarOf(await call("/users/me/avatar/preset", { method: "POST", body: JSON.stringify({ presetUrl }) }));
    },
    async upload(file) {
      const form = new FormData();
      form.append("file", file, "avatar.png");
      return avatarOf(await call("/users/me/avatar", { method: "POST", body: form }));
    },
  };
}

/** Profile name, else the session's user name, else the e-mail's local part, else "用户". */
export function shownName(profile: Profile | null | undefined, sessionUserName: string | undefined): string {
  const candidates = [profile?.displayName, sessionUserName, profile?.email?.split("@")[0]];
  return candidates.find((c) => typeof c === "string" && c.trim() !== "")?.trim() ?? "用户";
}

export function avatarInitial(name: string): string {
  const first = Array.from(name)[0] ?? "?";
  return first.toUpperCase();
}
