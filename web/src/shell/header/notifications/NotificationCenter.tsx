import { Button, Modal, ModalBody, ModalContent, ModalHeader } from "@heroui/react";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { mergeLoaded, pushFront } from "./feed";
import { CategoryChip, NotificationRow } from "./NotificationRow";
import { isAlert, targetLink, type NotificationAdapter, type PlatformNotification } from "./types";
import type { NotificationFeed } from "./useNotificationFeed";

const CENTER_LIMIT = 100;
type Filter = "all" | "unread" | "alerts";

function severityColor(s: string | undefined): string {
  if (s === "critical") return "#dc2626";
  if (s === "warning") return "#ea580c";
  if (s === "success") return "#16a34a";
  return "#64748b";
}

function fullTime(v: string | number): string {
  const d = new Date(typeof v === "string" && /^\d+$/.test(v) ? Number(v) : v);
  return Number.isNaN(d.getTime()) ? "" : d.toLocaleString("zh-CN", { hour12: false });
}

export interface NotificationCenterProps {
  isOpen: boolean;
  initial?: PlatformNotification;
  onClose(): void;
  adapter: NotificationAdapter;
  feed: NotificationFeed;
}

export function NotificationCenter({ isOpen, initial, onClose, adapter, feed }: NotificationCenterProps) {
  const [items, setItems] = useState<PlatformNotification[]>([]);
  const [loading, setLoading] = useState(false);
  const [filter, setFilter] = useState<Filter>("all");
  const [selectedId, setSelectedId] = useState<string | undefined>();
  const navigate = useNavigate();

  useEffect(() => {
    if (!isOpen) return;
    let live = true;
    setFilter("all");
    setSelectedId(initial?.id);
    if (initial) setItems((list) => pushFront(list, { ...initial, isRead: true }, CENTER_LIMIT));
    setLoading(true);
    const arrived: PlatformNotification[] = [];
    const off = feed.onArrival((n) => {
      arrived.unshift(n);
      setItems((list) => pushFront(list, n, CENTER_LIMIT));
    });
    adapter
      .list({ limit: CENTER_LIMIT })
      .then((page) => live && setItems(mergeLoaded(page.data, arrived, CENTER_LIMIT)))
      .catch(() => {})
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
      off();
    };
  }, [isOpen, initial, adapter, feed]);

  const shown = items.filter((n) => (filter === "unread" ? !n.isRead : filter === "alerts" ? isAlert(n) : true));
  const selected = items.find((n) => n.id === selectedId);

  const open = (n: PlatformNotification) => {
    setSelectedId(n.id);
    if (!n.isRead) {
      void feed.markRead(n).then((ok) => {
        if (ok) setItems((list) => list.map((x) => (x.id === n.id ? { ...x, isRead: true } : x)));
      });
    }
  };
  const markAll = async () => {
    if (await feed.markAllRead()) setItems((list) => list.map((x) => ({ ...x, isRead: true })));
  };
  const clearAll = async () => {
    try {
      await adapter.clear(false);
    } catch {
      return;
    }
    setItems([]);
    setSelectedId(undefined);
    feed.setUnread(0);
  };
  const remove = async (n: PlatformNotification) => {
    try {
      await adapter.remove(n.id);
    } catch {
      return;
    }
    setItems((list) => list.filter((x) => x.id !== n.id));
    setSelectedId(undefined);
    if (!n.isRead) feed.setUnread(Math.max(0, feed.unread - 1));
  };
  const go = (link: string) => {
    onClose();
    if (/^https?:\/\//i.test(link)) window.open(link, "_blank", "noopener");
    else navigate(link);
  };

  // Only in-console paths and web addresses are followed.
  const rawLink = selected ? targetLink(selected) : undefined;
  const link = rawLink && (/^https?:\/\//i.test(rawLink) || /^\/(?!\/)/.test(rawLink)) ? rawLink : undefined;
  const extra = selected ? Object.entries(selected.data ?? {}).filter(([k]) => k !== "link" && k !== "url") : [];

  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      backdrop="blur"
      placement="center"
      classNames={{
        base: "w-[min(920px,94vw)] max-w-none h-[min(640px,88vh)] max-h-none",
        body: "p-0 overflow-hidden",
      }}
    >
      <ModalContent>
        <ModalHeader className="flex items-center gap-3 border-b border-divider py-3">
          <span className="text-base">通知中心</span>
          <div role="tablist" aria-label="筛选" className="ml-2 flex gap-1">
            {(
              [
                ["all", "全部"],
                ["unread", "未读"],
                ["alerts", "预警"],
              ] as [Filter, string][]
            ).map(([k, label]) => (
              <button
                key={k}
                type="button"
                role="tab"
                aria-selected={filter === k}
                onClick={() => setFilter(k)}
                className={`rounded-full px-2.5 py-0.5 text-xs ${filter === k ? "bg-primary text-primary-foreground" : "text-default-500 hover:bg-default-100"}`}
              >
                {label}
              </button>
            ))}
          </div>
          <div className="ml-auto mr-6 flex gap-2">
            <Button size="sm" variant="light" onPress={() => void markAll()}>
              全部已读
            </Button>
            <Button size="sm" variant="light" color="danger" onPress={() => void clearAll()}>
              清空
            </Button>
          </div>
        </ModalHeader>
        <ModalBody>
          <div className="flex h-full min-h-0">
            <div className="w-[360px] shrink-0 overflow-y-auto border-r border-divider">
              {loading && shown.length === 0 ? (
                <div className="py-10 text-center text-sm text-default-400">加载中…</div>
              ) : shown.length === 0 ? (
                <div className="py-10 text-center text-sm text-default-400">
                  {filter === "unread" ? "已全部读完" : "暂无消息"}
                </div>
              ) : (
                shown.map((n) => <NotificationRow key={n.id} n={n} onOpen={open} selected={n.id === selectedId} />)
              )}
            </div>
            <div className="min-w-0 flex-1 overflow-y-auto p-5">
              {selected ? (
                <article className="flex flex-col gap-3">
                  <div className="flex items-center gap-2 text-xs text-default-500">
                    <span
                      className="h-2 w-2 rounded-full"
                      style={{ backgroundColor: severityColor(selected.severity) }}
                    />
                    <CategoryChip n={selected} />
                    <time>{fullTime(selected.createdAt)}</time>
                  </div>
                  <h3 className="text-lg font-semibold text-foreground">{selected.title}</h3>
                  <p className="whitespace-pre-wrap text-sm text-default-600">{selected.body}</p>
                  {extra.length > 0 ? (
                    <table className="text-sm">
                      <tbody>
                        {extra.map(([k, v]) => (
                          <tr key={k} className="border-t border-divider">
                            <th className="py-1.5 pr-4 text-left font-normal text-default-500">{k}</th>
                            <td className="py-1.5 text-foreground">{typeof v === "string" ? v : JSON.stringify(v)}</td>
                          </tr>
                        ))}
                      </tbody>
                    </table>
                  ) : null}
                  <div className="mt-2 flex gap-2">
                    {link ? (
                      <Button size="sm" color="primary" onPress={() => go(link)}>
                        前往处理
                      </Button>
                    ) : null}
                    <Button size="sm" variant="flat" color="danger" onPress={() => void remove(selected)}>
                      删除
                    </Button>
                    <Button size="sm" variant="light" onPress={() => setSelectedId(undefined)}>
                      关闭
                    </Button>
                  </div>
                </article>
              ) : (
                <div className="flex h-full items-center justify-center text-sm text-default-400">
                  选择一条消息查看详情
                </div>
              )}
            </div>
          </div>
        </ModalBody>
      </ModalContent>
    </Modal>
  );
}
