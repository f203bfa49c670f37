import { useId } from "react";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectFieldProps {
  label: string;
  /** Shown instead of a label above the field (the label still names it). */
  hideLabel?: boolean;
  value: string;
  onChange: (value: string) => void;
  options: SelectOption[];
  /** The empty choice's text; none when every choice is an option. */
  placeholder?: string;
  isDisabled?: boolean;
  className?: string;
}

/**
 * A native select: it stays reachable by assistive technology inside dialogs
 * and drawers, where the UI kit's popover select is hidden from it.
 */
export function SelectField({
  label,
  hideLabel,
  value,
  onChange,
  options,
  placeholder,
  isDisabled,
  className,
}: SelectFieldProps) {
  const id = useId();
  return (
    <div className={`flex flex-col gap-1 ${className ?? ""}`}>
      <label htmlFor={id} className={hideLabel ? "sr-only" : "text-sm font-medium text-default-700"}>
        {label}
      </label>
      <select
        id={id}
        value={value}
        disabled={isDisabled}
        onChange={(e) => onChange(e.target.value)}
        className="h-9 rounded-medium border-2 border-default-200 bg-content1 px-2 text-sm text-foreground outline-none focus-visible:border-primary disabled:opacity-50"
      >
        {placeholder !== undefined ? <option value="">{placeholder}</option> : null}
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </div>
  );
}
