import { Popover, PopoverContent, PopoverTrigger, Tab, Tabs } from "@heroui/react";
import { Bell } from "lucide-react";
import { useState } from "react";
import { badgeText } from "./feed";
import { NotificationRow } from "./NotificationRow";
import { isAlert, type PlatformNotification } from "./types";
import type { NotificationFeed } from "./useNotificationFeed";

export interface NotificationBellProps {
  feed: NotificationFeed;
  label: string;
  /** Opens the centre, optionally on one notification. */
  openCenter(n?: PlatformNotification): void;
}

export function NotificationBell({ feed, label, openCenter }: NotificationBellProps) {
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<"messages" | "alerts">("messages");
  const hasAlerts = feed.items.some(isAlert);
  const shown = hasAlerts ? feed.items.filter((n) => (tab === "alerts" ? isAlert(n) : !isAlert(n))) : feed.items;

  const openOne = (n: PlatformNotification) => {
    setOpen(false);
    void feed.markRead(n);
    openCenter(n);
  };

  return (
    <Popover
      placement="bottom-end"
      isOpen={open}
      onOpenChange={(o) => {
        setOpen(o);
        if (o) {
          setTab("messages");
          void feed.refresh();
        }
      }}
    >
      <PopoverTrigger>
        <button
          type="button"
          aria-label={feed.unread > 0 ? `${label} (${badgeText(feed.unread)})` : label}
          className="relative flex h-8 w-8 items-center justify-center rounded-full text-default-500 hover:bg-default-100 hover:text-foreground"
        >
          <Bell size={18} />
          {feed.unread > 0 ? (
            <span
              data-testid="notification-badge"
              className="absolute -right-1 -top-1 min-w-[18px] rounded-full bg-danger px-1 text-center text-[10px] font-semibold leading-[18px] text-danger-foreground"
            >
              {badgeText(feed.unread)}
            </span>
          ) : null}
        </button>
      </PopoverTrigger>
      <PopoverContent className="w-[392px] p-0">
        <div className="flex w-full flex-col">
          <div className="flex items-center justify-between border-b border-divider px-3 py-2">
            <div className="flex items-center gap-2 text-sm font-semibold text-foreground">
              <span>消息</span>
              <span className="text-xs font-normal text-default-500">{feed.unread}</span>
            </div>
            <button
              type="button"
              className="text-xs text-primary hover:underline"
              onClick={() => void feed.markAllRead()}
            >
              全部已读
            </button>
          </div>
          {hasAlerts ? (
            <Tabs
              aria-label="消息分类"
              size="sm"
              variant="underlined"
              selectedKey={tab}
              onSelectionChange={(k) => setTab(k as "messages" | "alerts")}
              classNames={{ base: "px-2" }}
            >
              <Tab key="messages" title="消息" />
              <Tab key="alerts" title="预警" />
            </Tabs>
          ) : null}
          <div className="max-h-[392px] overflow-y-auto">
            {shown.length === 0 ? (
              <div className="py-10 text-center text-sm text-default-400">暂无消息</div>
            ) : (
              shown.map((n) => <NotificationRow key={n.id} n={n} onOpen={openOne} />)
            )}
          </div>
          <button
            type="button"
            className="border-t border-divider py-2 text-center text-xs text-primary hover:bg-default-100"
            onClick={() => {
              setOpen(false);
              openCenter();
            }}
          >
            查看全部 →
          </button>
        </div>
      </PopoverContent>
    </Popover>
  );
}
