// Page furniture shared by every administration page: built once, used alike.
export { PageHeader, type PageHeaderProps } from "./PageHeader";
export { StatCard, type StatCardProps } from "./StatCard";
export { SectionCard, type SectionCardProps } from "./SectionCard";
export { EmptyState, type EmptyStateProps } from "./EmptyState";
export { Toolbar } from "./Toolbar";
export { AdminTable, type AdminColumn, type AdminTableProps } from "./AdminTable";
export { AdminDrawer, type AdminDrawerProps } from "./AdminDrawer";
export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { TONES, tierTone, type Tone, type ToneColours } from "./tones";
export { FormDialog, type FormDialogProps } from "./FormDialog";
export { SelectField, type SelectFieldProps, type SelectOption } from "./SelectField";
export { RefreshButton, type RefreshButtonProps } from "./RefreshButton";
export { LoadFailed, type LoadFailedProps } from "./LoadFailed";
export { SearchField, type SearchFieldProps } from "./SearchField";
export { StatRow, type StatRowProps } from "./StatRow";
