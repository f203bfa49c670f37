import { useEffect, useState } from "react";
import { avatarInitial } from "./identity";

/** The avatar image, or the name's first character on the identity gradient. */
export function UserAvatar({
  name,
  url,
  size = 36,
  ring,
}: {
  name: string;
  url?: string;
  size?: number;
  ring?: boolean;
}) {
  const [broken, setBroken] = useState(false);
  useEffect(() => setBroken(false), [url]);
  const ringStyle = ring ? { boxShadow: "0 0 0 2px var(--product-identity, hsl(var(--heroui-primary)))" } : undefined;
  if (url && !broken) {
    return (
      <img
        src={url}
        alt=""
        onError={() => setBroken(true)}
        className="shrink-0 rounded-full object-cover"
        style={{ width: size, height: size, ...ringStyle }}
      />
    );
  }
  return (
    <span
      aria-hidden
      className="flex shrink-0 select-none items-center justify-center rounded-full font-semibold text-white"
      style={{
        width: size,
        height: size,
        fontSize: Math.round(size * 0.42),
        background: "linear-gradient(135deg, var(--product-identity, #9B6970), var(--product-action, #85535B))",
        ...ringStyle,
      }}
    >
      {avatarInitial(name)}
    </span>
  );
}
