import { Button } from "@heroui/react";
import { RefreshCw } from "lucide-react";
import { errorText } from "../../../kit";

export interface LoadFailedProps {
  error: unknown;
  onRetry: () => void;
  /** "加载失败" */
  title: string;
  /** "重试" */
  retryLabel: string;
}

/** A page's failed load: the platform's message and a retry, never an empty list that looks like data. */
export function LoadFailed({ error, onRetry, title, retryLabel }: LoadFailedProps) {
  return (
    <div role="alert" className="pelkor-card flex flex-col items-center gap-3 rounded-xl bg-content1 p-10 text-center">
      <p className="text-sm font-semibold text-danger">{title}</p>
      <p className="text-sm text-default-600">{errorText(error)}</p>
      <Button size="sm" variant="flat" startContent={<RefreshCw size={14} />} onPress={onRetry}>
        {retryLabel}
      </Button>
    </div>
  );
}
