// The input box: a draft another window saved is adopted while this input is
// empty, and the box grows with its text up to 200 px.
import { useEffect, type RefObject } from "react";

export const INPUT_MAX_HEIGHT = 200;

/** The draft to adopt from another window's storage change, or null. */
export function adoptedDraft(
  event: { key: string | null; newValue: string | null },
  draftKey: string | null,
  input: string,
): string | null {
  if (!draftKey || event.key !== draftKey || input !== "") return null;
  return event.newValue ?? null;
}

export function useInputSync(
  ref: RefObject<HTMLTextAreaElement | null>,
  input: string,
  draftKey: string | null,
  setInput: (text: string) => void,
) {
  useEffect(() => {
    const onStorage = (e: StorageEvent) => {
      const text = adoptedDraft(e, draftKey, input);
      if (text) setInput(text);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, [draftKey, input, setInput]);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${Math.min(el.scrollHeight, INPUT_MAX_HEIGHT)}px`;
  }, [ref, input]);
}
