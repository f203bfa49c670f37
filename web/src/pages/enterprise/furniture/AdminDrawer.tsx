import { Drawer, DrawerBody, DrawerContent, DrawerFooter, DrawerHeader } from "@heroui/react";
import type { ReactNode } from "react";
import { TONES, type Tone } from "./tones";

export interface AdminDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  size?: "md" | "lg" | "xl" | "2xl";
  tone?: Tone;
  icon?: ReactNode;
  title: string;
  subtitle?: string;
  footer?: ReactNode;
  children: ReactNode;
}

/** Opens from the right with a tone bar on top. */
export function AdminDrawer({
  isOpen,
  onClose,
  size = "lg",
  tone = "brand",
  icon,
  title,
  subtitle,
  footer,
  children,
}: AdminDrawerProps) {
  return (
    <Drawer
      isOpen={isOpen}
      onOpenChange={(open) => (open ? undefined : onClose())}
      placement="right"
      size={size}
      scrollBehavior="inside"
    >
      <DrawerContent>
        <div className={`h-1 ${TONES[tone].bar}`} aria-hidden />
        <DrawerHeader className="flex items-start gap-3">
          {icon ? <span className={`mt-1 ${TONES[tone].text}`}>{icon}</span> : null}
          <div className="min-w-0">
            <h2 className="truncate text-base font-semibold">{title}</h2>
            {subtitle ? <p className="truncate text-xs font-normal text-default-600">{subtitle}</p> : null}
          </div>
        </DrawerHeader>
        {/* Focusable so a long body can be scrolled from the keyboard. */}
        <DrawerBody tabIndex={0}>{children}</DrawerBody>
        {footer ? <DrawerFooter>{footer}</DrawerFooter> : null}
      </DrawerContent>
    </Drawer>
  );
}
