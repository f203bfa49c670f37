import { Spinner, Tooltip } from "@heroui/react";
import { useEffect, useState } from "react";
import { platformRoot } from "../../api";
import { isDesktopShell } from "../../session";
import { invoke } from "../../session/native";
import type { UpdatesOptions } from "../layout/types";
import { findComponent, updateTier, upgradeLink, type ReleaseComponent, type UpdateTier } from "./version";

const CHECK_EVERY_MS = 6 * 60 * 60 * 1000;
const BUSY_MS = 900;

/** The application's own version from the desktop shell; none in a plain browser. */
async function appVersion(): Promise<string | null> {
  if (!isDesktopShell()) return null;
  try {
    const v = await invoke("app.version");
    return typeof v === "string" && v !== "" ? v : null;
  } catch {
    return null;
  }
}

interface Offer {
  tier: Exclude<UpdateTier, "upToDate">;
  version: string;
}

export async function checkForUpdate({ productId, apiBase, getAccessToken }: UpdatesOptions): Promise<Offer | null> {
  const token = getAccessToken();
  if (!token) return null;
  const res = await fetch(`${platformRoot(apiBase)}/api/v1/platform/release-train/current?channel=stable`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  if (!res.ok) return null;
  const train = (await res.json()) as { components?: ReleaseComponent[] };
  const component = findComponent(train, productId);
  if (!component || typeof component.version !== "string") return null;
  const tier = updateTier(await appVersion(), component);
  return tier === "upToDate" ? null : { tier, version: component.version };
}

export function UpdateNotice(props: UpdatesOptions) {
  const [offer, setOffer] = useState<Offer | null>(null);
  const [busy, setBusy] = useState(false);
  const { productId } = props;

  useEffect(() => {
    let live = true;
    const run = () =>
      checkForUpdate(props)
        .then((o) => live && setOffer(o))
        // Any failure hides the notice.
        .catch(() => live && setOffer(null));
    void run();
    const timer = setInterval(run, CHECK_EVERY_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [productId, props.apiBase]);

  useEffect(() => {
    if (!busy) return;
    const t = setTimeout(() => setBusy(false), BUSY_MS);
    return () => clearTimeout(t);
  }, [busy]);

  if (!offer) return null;
  const forced = offer.tier === "forced";
  return (
    <Tooltip content={`升级到 ${offer.version}`}>
      <button
        type="button"
        aria-label={`升级 ${productId} 到 ${offer.version}`}
        disabled={busy}
        onClick={() => {
          setBusy(true);
          window.location.assign(upgradeLink(productId));
        }}
        className="flex h-7 items-center gap-1.5 rounded-full px-3 text-xs font-medium"
        style={
          forced
            ? { color: "#B42318", backgroundColor: "#FEF3F2" }
            : {
                color: "var(--product-action, hsl(var(--heroui-primary)))",
                backgroundColor: "var(--product-tint, hsl(var(--heroui-primary-50)))",
              }
        }
      >
        {busy ? <Spinner size="sm" color="current" aria-label="正在打开升级" /> : null}
        <span>{forced ? "升级必需" : "可升级"}</span>
        <span className="font-mono">{offer.version}</span>
      </button>
    </Tooltip>
  );
}
