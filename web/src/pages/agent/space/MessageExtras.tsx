// Message actions beyond regenerate and edit: pin (any message) and answer
// feedback (assistant messages of a run): 👍 at once, 👎 with reasons and a
// comment.
import { Pin, PinOff, ThumbsDown, ThumbsUp } from "lucide-react";
import { useState } from "react";
import type { GatewayClient } from "../gateway/client";
import type { ChatMessage } from "./messages";

export const FEEDBACK_CATEGORIES: readonly { id: string; label: string }[] = [
  { id: "inaccurate", label: "不准确" },
  { id: "unhelpful", label: "没有帮助" },
  { id: "unsafe", label: "不安全" },
  { id: "other", label: "其他" },
];

export interface FeedbackEnv {
  client: GatewayClient | null;
  sessionKey: string | null;
  success: (text: string) => void;
  error: (text: string) => void;
}

/** Sends `chat.feedback`; reports the outcome. */
export async function sendFeedback(
  env: FeedbackEnv,
  runId: string,
  rating: "up" | "down",
  comment = "",
  categories: readonly string[] = [],
): Promise<boolean> {
  if (!env.client || !env.sessionKey) return false;
  try {
    await env.client.call("chat.feedback", {
      sessionKey: env.sessionKey,
      runId,
      rating,
      comment,
      categories: [...categories],
    });
    env.success(rating === "up" ? "感谢反馈 👍" : "已记录反馈");
    return true;
  } catch (e) {
    env.error(`反馈提交失败: ${(e instanceof Error ? e.message : String(e)).slice(0, 100)}`);
    return false;
  }
}

export function PinButton({ pinned, onToggle }: { pinned: boolean; onToggle: () => void }) {
  return (
    <button type="button" aria-label={pinned ? "取消固定" : "固定"} onClick={onToggle}>
      {pinned ? <PinOff size={12} /> : <Pin size={12} />}
    </button>
  );
}

export function FeedbackButtons({ message, env }: { message: ChatMessage; env: FeedbackEnv }) {
  const [open, setOpen] = useState(false);
  const [categories, setCategories] = useState<string[]>([]);
  const [comment, setComment] = useState("");
  const runId = message.runId;
  if (message.role !== "assistant" || !runId) return null;
  return (
    <>
      <button type="button" aria-label="有帮助" onClick={() => void sendFeedback(env, runId, "up")}>
        <ThumbsUp size={12} />
      </button>
      <button type="button" aria-label="没帮助" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <ThumbsDown size={12} />
      </button>
      {open ? (
        <div role="group" aria-label="反馈" className="mt-1 flex w-full flex-wrap items-center gap-2">
          {FEEDBACK_CATEGORIES.map((c) => (
            <label key={c.id} className="flex items-center gap-0.5">
              <input
                type="checkbox"
                checked={categories.includes(c.id)}
                onChange={(e) =>
                  setCategories((list) => (e.target.checked ? [...list, c.id] : list.filter((x) => x !== c.id)))
                }
              />
              {c.label}
            </label>
          ))}
          <input
            aria-label="反馈说明"
            className="min-w-0 flex-1 rounded border border-default-200 px-1 text-default-800"
            value={comment}
            onChange={(e) => setComment(e.target.value)}
          />
          <button
            type="button"
            onClick={() =>
              void sendFeedback(env, runId, "down", comment.trim(), categories).then((ok) => ok && setOpen(false))
            }
          >
            提交
          </button>
        </div>
      ) : null}
    </>
  );
}
