import { Button, Input, Select, SelectItem } from "@heroui/react";
import { KeyRound } from "lucide-react";
import { useState } from "react";
import { AUTHORIZE_FIELD_MAX_CHARS } from "@contract/limits.ts";
import { AlertPair, Card, fieldLimit } from "@/kit";
import { authorizeRequest, type AuthorizeForm, type AuthorizeScope } from "./inspection-logic";
import type { AuthorizeAction } from "./useInspection";

const EMPTY: AuthorizeForm = { scope: "batch", batchId: "", tokens: "", channel: "", region: "" };

/** Its failures show in the page's alert, its successes here. */
export function AuthorizeCard({ authorize }: { authorize: AuthorizeAction }) {
  const [form, setForm] = useState<AuthorizeForm>(EMPTY);
  const channelLimit = fieldLimit(form.channel, AUTHORIZE_FIELD_MAX_CHARS);
  const regionLimit = fieldLimit(form.region, AUTHORIZE_FIELD_MAX_CHARS);
  // Held back while a field is longer than the platform takes.
  const request = channelLimit.over || regionLimit.over ? undefined : authorizeRequest(form);
  const set = (patch: Partial<AuthorizeForm>) => setForm((f) => ({ ...f, ...patch }));

  const submit = async () => {
    if (!request) return;
    // The codes are done with; the channel and region often apply to the next batch too.
    if (await authorize.perform(request)) setForm((f) => ({ ...f, batchId: "", tokens: "" }));
  };

  return (
    <Card title="渠道授权(窜货/跨区判定真源)" icon={<KeyRound size={16} />}>
      <div className="flex flex-col gap-3">
        <p className="text-sm text-default-600">
          为一批码或一组 token 设定「授权渠道 / 授权区域」。此后从非授权渠道/区扫码即触发 channel_mismatch /
          region_mismatch 告警。
        </p>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          <Select
            size="sm"
            label="目标范围"
            selectedKeys={[form.scope]}
            disallowEmptySelection
            onSelectionChange={(keys) => {
              const k = Array.from(keys)[0];
              if (k !== undefined) set({ scope: String(k) as AuthorizeScope });
            }}
          >
            <SelectItem key="batch">按批次</SelectItem>
            <SelectItem key="tokens">按 token 列表</SelectItem>
          </Select>
          {form.scope === "batch" ? (
            <Input size="sm" label="批次 batchId" value={form.batchId} onValueChange={(v) => set({ batchId: v })} />
          ) : (
            <Input
              size="sm"
              label="token 列表(逗号分隔)"
              value={form.tokens}
              onValueChange={(v) => set({ tokens: v })}
            />
          )}
          <Input
            size="sm"
            label="授权渠道(如 amazon-us)"
            value={form.channel}
            onValueChange={(v) => set({ channel: v })}
            {...channelLimit.props}
          />
          <Input
            size="sm"
            label="授权区域(如 US)"
            value={form.region}
            onValueChange={(v) => set({ region: v })}
            {...regionLimit.props}
          />
        </div>
        <div>
          <Button color="primary" isDisabled={!request} isLoading={authorize.busy} onPress={() => void submit()}>
            写入授权
          </Button>
        </div>
        <AlertPair success={authorize.alerts.props.success} onClose={authorize.alerts.clear} />
      </div>
    </Card>
  );
}
