// The quota modal and the drawers of the developer page. Each keeps its input
// while open; a failed save shows its error inside and leaves it open.
import {
  Button,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerFooter,
  DrawerHeader,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Select,
  SelectItem,
} from "@heroui/react";
import { RefreshCw, RotateCcw } from "lucide-react";
import { useState } from "react";
import { WEBHOOK_EVENTS, type ApiKey, type PublishableKey, type WebhookEndpoint } from "../../api/devportal";
import { AlertPair, DataTable, TagInput, type AlertPairProps } from "../../kit";
import { deliveryColumns } from "./columns";
import { pageOf, parseQuota, quotaText } from "./devportal-logic";
import { useDeliveries } from "./useDevPortal";

interface SaveProps {
  busy: boolean;
  alerts: AlertPairProps;
  onClose: () => void;
}

export function QuotaModal({
  apiKey,
  onSave,
  busy,
  alerts,
  onClose,
}: SaveProps & { apiKey: ApiKey; onSave: (limit: number) => void }) {
  const [text, setText] = useState(() => quotaText(apiKey));
  const parsed = parseQuota(text);
  return (
    <Modal isOpen onClose={onClose} placement="center">
      <ModalContent>
        <ModalHeader className="flex flex-col gap-1">
          设置每日配额
          <span className="font-mono text-xs font-normal text-default-500">{apiKey.keyPrefix}…</span>
        </ModalHeader>
        <ModalBody>
          <Input
            variant="bordered"
            type="number"
            min={0}
            label="每日配额(留空/0 = 不限)"
            description="每日最多可发起的 S2S 调用次数;留空或填 0 表示不限制。"
            value={text}
            onValueChange={setText}
            isInvalid={!parsed.ok}
            errorMessage={parsed.ok ? undefined : parsed.error}
          />
          <AlertPair {...alerts} />
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={onClose}>
            取消
          </Button>
          <Button
            color="primary"
            isLoading={busy}
            isDisabled={!parsed.ok}
            onPress={() => parsed.ok && onSave(parsed.value)}
          >
            保存配额
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

export function OriginsDrawer({
  pk,
  onSave,
  busy,
  alerts,
  onClose,
}: SaveProps & { pk: PublishableKey; onSave: (origins: string[]) => void }) {
  const [origins, setOrigins] = useState<string[]>(() => [...pk.allowedOrigins]);
  return (
    <Drawer isOpen onOpenChange={(open) => !open && onClose()} placement="right">
      <DrawerContent>
        <DrawerHeader className="flex flex-col gap-1">
          编辑来源白名单
          <span className="font-mono text-xs font-normal text-default-500">{pk.keyMasked}</span>
        </DrawerHeader>
        <DrawerBody className="flex flex-col gap-4">
          <TagInput
            label="允许来源 origins(留空=开放任意来源)"
            description="只有列表内的来源才能用此 pk 采集数据;留空表示不限制。"
            value={origins}
            onChange={setOrigins}
          />
          <AlertPair {...alerts} />
        </DrawerBody>
        <DrawerFooter>
          <Button variant="light" onPress={onClose}>
            取消
          </Button>
          <Button color="primary" isLoading={busy} onPress={() => onSave(origins)}>
            保存来源
          </Button>
        </DrawerFooter>
      </DrawerContent>
    </Drawer>
  );
}

export function EventSelect({ value, onChange }: { value: string[]; onChange: (events: string[]) => void }) {
  return (
    <Select
      variant="bordered"
      label="订阅事件"
      selectionMode="multiple"
      selectedKeys={value}
      onSelectionChange={(keys) =>
        onChange(WEBHOOK_EVENTS.filter((e) => keys === "all" || (keys as Set<string>).has(e)))
      }
    >
      {WEBHOOK_EVENTS.map((e) => (
        <SelectItem key={e}>{e}</SelectItem>
      ))}
    </Select>
  );
}

export function WebhookDrawer({
  hook,
  onSave,
  busy,
  alerts,
  onClose,
}: SaveProps & { hook: WebhookEndpoint; onSave: (url: string, events: string[]) => void }) {
  const [url, setUrl] = useState(hook.url);
  const [events, setEvents] = useState<string[]>(() => [...hook.events]);
  return (
    <Drawer isOpen onOpenChange={(open) => !open && onClose()} placement="right">
      <DrawerContent>
        <DrawerHeader>编辑 Webhook</DrawerHeader>
        <DrawerBody className="flex flex-col gap-4">
          <Input variant="bordered" label="回调 URL" value={url} onValueChange={setUrl} />
          <EventSelect value={events} onChange={setEvents} />
          <AlertPair {...alerts} />
        </DrawerBody>
        <DrawerFooter>
          <Button variant="light" onPress={onClose}>
            取消
          </Button>
          <Button
            color="primary"
            isLoading={busy}
            isDisabled={!url.trim() || events.length === 0}
            onPress={() => onSave(url.trim(), events)}
          >
            保存
          </Button>
        </DrawerFooter>
      </DrawerContent>
    </Drawer>
  );
}

/** The delivery log of one endpoint: opens on page 1, redelivers failed ones. */
export function DeliveriesDrawer({ hook, onClose }: { hook: WebhookEndpoint; onClose: () => void }) {
  const { deliveries, retry } = useDeliveries(hook.id);
  const [page, setPage] = useState(1);
  const shown = pageOf(deliveries.data ?? [], page);
  return (
    <Drawer isOpen onOpenChange={(open) => !open && onClose()} placement="right" size="3xl">
      <DrawerContent>
        <DrawerHeader className="flex flex-col gap-1">
          投递记录
          <span className="break-all font-mono text-xs font-normal text-default-500">{hook.url}</span>
        </DrawerHeader>
        <DrawerBody className="flex flex-col gap-3">
          <AlertPair {...retry.alerts.props} />
          <DataTable
            ariaLabel="webhook 投递记录"
            isCompact
            columns={deliveryColumns}
            rowKey={(d) => d.id}
            items={shown.items}
            isLoading={deliveries.isPending && !deliveries.isError}
            error={deliveries.error ? deliveries.error.message : undefined}
            onRetry={() => void deliveries.refetch()}
            page={shown.page}
            totalPages={shown.totalPages}
            onPageChange={setPage}
            rowActions={[
              {
                key: "retry",
                label: "重投",
                icon: <RotateCcw size={14} />,
                isDisabled: (d) => d.status !== "failed",
                onAction: (d) => void retry.perform(d.id),
              },
            ]}
            emptyTitle="暂无投递记录"
            emptyHint="该 endpoint 尚未产生任何事件投递。"
          />
        </DrawerBody>
        <DrawerFooter>
          <Button
            variant="flat"
            startContent={<RefreshCw size={14} />}
            isLoading={deliveries.isFetching}
            onPress={() => void deliveries.refetch()}
          >
            刷新
          </Button>
          <Button variant="light" onPress={onClose}>
            关闭
          </Button>
        </DrawerFooter>
      </DrawerContent>
    </Drawer>
  );
}
