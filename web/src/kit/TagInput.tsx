import { Chip } from "@heroui/react";
import { X } from "lucide-react";
import { useId, useState, type KeyboardEvent } from "react";
import { commitTags } from "./tags";

export interface TagInputProps {
  value: string[];
  onChange: (tags: string[]) => void;
  placeholder?: string;
  label?: string;
  description?: string;
}

/** Free-text tags: Enter, "," or leaving the field commits; Backspace on empty removes the last. */
export function TagInput({ value, onChange, placeholder, label, description }: TagInputProps) {
  const [text, setText] = useState("");
  const id = useId();
  const commit = () => {
    if (text === "") return;
    const next = commitTags(value, text);
    setText("");
    if (next.length !== value.length) onChange(next);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter" || e.key === ",") {
      e.preventDefault();
      commit();
    } else if (e.key === "Backspace" && text === "" && value.length > 0) {
      onChange(value.slice(0, -1));
    }
  };
  return (
    <div className="flex flex-col gap-1">
      {label ? (
        <label htmlFor={id} className="text-sm text-foreground">
          {label}
        </label>
      ) : null}
      <div className="flex min-h-10 flex-wrap items-center gap-1.5 rounded-medium bg-default-100 px-3 py-1.5 hover:bg-default-200 focus-within:bg-default-100">
        {value.map((tag) => (
          <Chip
            key={tag}
            size="sm"
            variant="flat"
            endContent={
              <button
                type="button"
                aria-label={`移除 ${tag}`}
                className="ml-0.5 rounded-full p-0.5 hover:bg-default-300"
                onClick={() => onChange(value.filter((t) => t !== tag))}
              >
                <X size={12} />
              </button>
            }
          >
            {tag}
          </Chip>
        ))}
        <input
          id={id}
          className="min-w-[6rem] flex-1 bg-transparent text-sm outline-none"
          aria-label={label ?? placeholder ?? "标签输入"}
          placeholder={value.length === 0 ? placeholder : undefined}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
          onBlur={commit}
        />
      </div>
      {description ? <div className="text-xs text-default-500">{description}</div> : null}
    </div>
  );
}
