import { Input, type InputProps } from "@heroui/react";
import { useEffect, useState } from "react";

export interface NumberFieldProps extends Omit<InputProps, "value" | "onValueChange" | "type" | "onChange"> {
  value: number | "";
  onChange: (value: number | "") => void;
  /** The text as a value (the field's own rule: 0 for empty, cleared, clamped...). */
  parse: (text: string) => number | "";
}

/**
 * A number input that keeps what is typed ("0." on the way to "0.15") and
 * reports the parsed value; a value changed from outside replaces the text.
 */
export function NumberField({ value, onChange, parse, ...rest }: NumberFieldProps) {
  const [text, setText] = useState(() => String(value));
  useEffect(() => {
    setText((t) => (parse(t) === value ? t : String(value)));
  }, [value, parse]);
  return (
    <Input
      variant="bordered"
      {...rest}
      type="number"
      value={text}
      onValueChange={(t) => {
        setText(t);
        onChange(parse(t));
      }}
    />
  );
}
