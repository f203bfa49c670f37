import { Input } from "@heroui/react";
import { Search } from "lucide-react";

export interface SearchFieldProps {
  /** Names the field for assistive technology and shows as its placeholder. */
  label: string;
  value: string;
  onChange: (value: string) => void;
  className?: string;
  /** Offers a button that empties the field. */
  clearable?: boolean;
}

/** The search box of an administration page's toolbar. */
export function SearchField({ label, value, onChange, className = "w-72", clearable }: SearchFieldProps) {
  return (
    <Input
      size="sm"
      variant="bordered"
      className={className}
      aria-label={label}
      placeholder={label}
      startContent={<Search size={14} aria-hidden />}
      value={value}
      onValueChange={onChange}
      isClearable={clearable}
      onClear={clearable ? () => onChange("") : undefined}
    />
  );
}
