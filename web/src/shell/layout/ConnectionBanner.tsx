import { Button } from "@heroui/react";
import { WifiOff } from "lucide-react";
import { useEffect, useState, useSyncExternalStore } from "react";
import { onReachChanged, platformUnreachable, probePlatform, UNREACHABLE_TEXT } from "../../api";

export interface ConnectionBannerProps {
  /** How often to ask again while the platform cannot be reached. */
  probeEveryMs?: number;
  /** Asks whether the platform answers (default: the API base). */
  probe?: () => Promise<unknown>;
}

/**
 * The console-wide notice while the platform cannot be reached. It sits above
 * the page, so the page and whatever was typed into it stay as they are, and
 * it goes away on its own once any request or probe gets an answer.
 */
export function ConnectionBanner({ probeEveryMs = 4000, probe: ask = probePlatform }: ConnectionBannerProps) {
  const down = useSyncExternalStore(onReachChanged, platformUnreachable, platformUnreachable);
  const [probing, setProbing] = useState(false);

  useEffect(() => {
    if (!down) return;
    const probe = () => void ask();
    const timer = window.setInterval(probe, probeEveryMs);
    window.addEventListener("online", probe);
    window.addEventListener("focus", probe);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener("online", probe);
      window.removeEventListener("focus", probe);
    };
  }, [down, probeEveryMs, ask]);

  return (
    <div role="status" aria-live="polite" data-connection={down ? "down" : "up"}>
      {down ? (
        <div className="flex items-center gap-3 border-b border-warning-200 bg-warning-50 px-5 py-2 text-sm text-warning-800">
          <WifiOff size={16} aria-hidden className="shrink-0" />
          <span className="min-w-0 flex-1">
            {UNREACHABLE_TEXT}页面和已填写的内容都保留着,连上后这条提示会自动消失。
          </span>
          <Button
            size="sm"
            variant="flat"
            color="warning"
            isLoading={probing}
            onPress={() => {
              setProbing(true);
              void ask().finally(() => setProbing(false));
            }}
          >
            重新连接
          </Button>
        </div>
      ) : null}
    </div>
  );
}
