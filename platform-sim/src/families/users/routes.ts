// The signed-in member's own profile and avatar.
import { bodyLimit } from "hono/body-limit";
import { randomBytes } from "node:crypto";
import { authOf, selfService } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { errorBody, fail, readJsonObject, requestOrigin, str } from "../../http.ts";

export const AVATAR_MAX_BYTES = 2 * 1024 * 1024;

function imageType(bytes: Uint8Array): string | undefined {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (png.every((b, i) => bytes[i] === b)) return "image/png";
  if (bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return "image/jpeg";
  return undefined;
}

export function register(api: SimApp, ctx: SimContext): void {
  const { store } = ctx;

  const me = (authUserId: string) => {
    const user = store.core.users.get(authUserId);
    if (!user) fail(404, "账号不存在");
    return user;
  };

  api.get("/users/me", (c) => {
    const auth = authOf(c);
    const user = me(auth.userId);
    const membership = store.membership(user.id, auth.orgId);
    const enterprise = store.core.enterprises.get(auth.orgId);
    return c.json({
      id: user.id,
      username: user.username,
      displayName: user.displayName,
      email: user.email,
      phone: user.phone,
      avatarUrl: user.avatarUrl,
      orgId: auth.orgId,
      enterprise: enterprise ? { id: enterprise.id, name: enterprise.name, slug: enterprise.slug } : null,
      roles: membership?.roles ?? [],
      scopes: membership?.scopes ?? [],
      createdAt: user.createdAt,
    });
  });

  api.post(
    "/users/me/avatar",
    selfService,
    // A little headroom over the image limit for the multipart framing.
    bodyLimit({ maxSize: AVATAR_MAX_BYTES + 64 * 1024, onError: (c) => c.json(errorBody("图片不能超过 2MB"), 413) }),
    async (c) => {
      const user = me(authOf(c).userId);
      let form: Record<string, unknown>;
      try {
        form = await c.req.parseBody();
      } catch {
        fail(400, "请以 multipart/form-data 上传字段 file");
      }
      const file = form.file;
      if (!(file instanceof File)) fail(400, "缺少图片文件字段 file");
      if (file.size > AVATAR_MAX_BYTES) fail(413, "图片不能超过 2MB");
      const bytes = new Uint8Array(await file.arrayBuffer());
      const contentType = imageType(bytes);
      if (!contentType) fail(415, "仅支持 PNG 或 JPEG 图片");
      const id = randomBytes(12).toString("base64url");
      // Drop the member's previous upload so repeated uploads do not pile up.
      const previous = /\/media\/avatars\/([\w-]+)$/.exec(user.avatarUrl ?? "")?.[1];
      if (previous) store.core.avatars.delete(previous);
      store.core.avatars.set(id, { contentType, bytes });
      user.avatarUrl = `${requestOrigin(c)}/media/avatars/${id}`;
      return c.json({ avatarUrl: user.avatarUrl });
    },
  );

  api.post("/users/me/avatar/preset", selfService, async (c) => {
    const user = me(authOf(c).userId);
    const body = await readJsonObject(c);
    const presetUrl = str(body, "presetUrl", { required: true, max: 2048 });
    let url: URL;
    try {
      url = new URL(presetUrl);
    } catch {
      fail(400, "presetUrl 不是合法的地址");
    }
    // Only web images, or the desktop console's own compiled-in gallery
    // (quorin://localhost): the URL ends up in <img src> for every colleague.
    const desktopAsset = url.protocol === "quorin:" && url.host === "localhost";
    if (url.protocol !== "https:" && url.protocol !== "http:" && !desktopAsset)
      fail(400, "presetUrl 必须是 http(s) 地址");
    user.avatarUrl = url.toString();
    return c.json({ avatarUrl: user.avatarUrl });
  });

  // Uploaded avatars are public under an unguessable id, since <img> cannot
  // send a bearer token. Outside /api/v1 on purpose.
  ctx.root.get("/media/avatars/:id", (c) => {
    const avatar = store.core.avatars.get(c.req.param("id"));
    if (!avatar) return c.json(errorBody("图片不存在"), 404);
    return c.body(avatar.bytes as Uint8Array<ArrayBuffer>, 200, {
      "Content-Type": avatar.contentType,
      "Cache-Control": "public, max-age=31536000, immutable",
      "X-Content-Type-Options": "nosniff",
    });
  });
}
