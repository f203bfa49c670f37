// A free-text field's length against what the platform accepts, counted the
// way the platform counts (trimmed, in UTF-16 units), so the field says it is
// too long before a save is refused for it.

export interface FieldLimit {
  /** Characters that count. */
  used: number;
  max: number;
  over: boolean;
  /** "12/500" for the field's description. */
  counter: string;
  /** For a HeroUI Input or Textarea: the counter, and the refusal when over. */
  props: { description: string; isInvalid: boolean; errorMessage?: string; classNames: { description: string } };
}

/** `sent: "raw"` for a field whose text goes to the platform untrimmed. */
export function fieldLimit(value: string, max: number, sent: "trimmed" | "raw" = "trimmed"): FieldLimit {
  const used = (sent === "raw" ? value : value.trim()).length;
  const over = used > max;
  const counter = `${used}/${max}`;
  // The input's default description colour is too faint to read on its background.
  const classNames = { description: "text-default-600" };
  return {
    used,
    max,
    over,
    counter,
    props: over
      ? {
          description: counter,
          isInvalid: true,
          errorMessage: `最多 ${max} 个字符,已超出 ${used - max} 个(${counter})`,
          classNames,
        }
      : { description: counter, isInvalid: false, classNames },
  };
}
