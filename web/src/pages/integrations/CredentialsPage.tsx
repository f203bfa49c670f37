import { Alert, Button, Chip, Divider, Input, Select, SelectItem, Skeleton, Tooltip } from "@heroui/react";
import { DownloadCloud, FlaskConical, Megaphone, ScanText, ShoppingBag, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import type { CredentialRow } from "../../api/credentials";
import { AlertPair, Card, PageFrame, StateView, errorText, formatTime, useAlertPair, useConfirm } from "../../kit";
import { canSave, credentialChip, groupRows, isSecretField, metadataLines } from "./integrations-logic";
import { useCredentialCard, useCredentialRows, useImport } from "./useCredentials";

const DESCRIPTION =
  "分平台/企业配置第三方 API Key,写入 CredentialVault(KMS 加密)。配完即广告回灌/商店/OCR 按企业解析命中真实现。密钥脱敏不回显。";

const GROUP_ICONS: Record<string, ReactNode> = {
  ads: <Megaphone size={16} />,
  store: <ShoppingBag size={16} />,
  ocr: <ScanText size={16} />,
};

type Outcome = ReturnType<typeof useAlertPair>;
type Confirm = ReturnType<typeof useConfirm>["confirm"];

function CredentialCard({ row, outcome, confirm }: { row: CredentialRow; outcome: Outcome; confirm: Confirm }) {
  const card = useCredentialCard(row.platform, row.label, outcome);
  const chip = credentialChip(row);
  const firstSecret = row.fields.find((f) => f.isSecret === true) ?? row.fields.find(isSecretField);
  const savable = canSave(row.fields, card.values);
  const lines = row.configured ? metadataLines(row) : [];
  return (
    <Card
      title={row.label}
      actions={
        <Chip size="sm" variant="flat" color={chip.color}>
          {chip.label}
        </Chip>
      }
    >
      <div className="flex flex-col gap-3">
        {row.configured && (lines.length > 0 || row.rotatedAt !== undefined) ? (
          <>
            <div className="flex flex-col gap-0.5 text-xs text-default-600">
              {lines.map((l) => (
                <span key={l} className="font-mono">
                  {l}
                </span>
              ))}
              {row.rotatedAt !== undefined ? <span>更新于 {formatTime(row.rotatedAt)}</span> : null}
            </div>
            <Divider />
          </>
        ) : null}
        {row.fields.map((f) =>
          f.name === "ldu" ? (
            <Select
              variant="bordered"
              key={f.name}
              size="sm"
              label="LDU(受限数据使用)"
              selectedKeys={card.values.ldu ? [card.values.ldu] : []}
              onSelectionChange={(keys) => {
                const k = Array.from(keys)[0];
                card.set("ldu", k === undefined ? "" : String(k));
              }}
            >
              <SelectItem key="false">否</SelectItem>
              <SelectItem key="true">是</SelectItem>
            </Select>
          ) : (
            <Input
              variant="bordered"
              key={f.name}
              size="sm"
              autoComplete="off"
              label={`${f.label || f.name}${f.required ? " *" : ""}`}
              type={isSecretField(f) ? "password" : "text"}
              placeholder={row.configured && f === firstSecret ? "已配置,留空保持不变" : undefined}
              value={card.values[f.name] ?? ""}
              onValueChange={(v) => card.set(f.name, v)}
            />
          ),
        )}
        <div className="flex items-center gap-2">
          <Tooltip content="请先填写密钥后再保存" isDisabled={savable}>
            <span>
              <Button size="sm" color="primary" isDisabled={!savable || card.busy} onPress={() => void card.save()}>
                保存
              </Button>
            </span>
          </Tooltip>
          <Tooltip content="仅校验必填字段是否齐全,不会真实连接第三方">
            <span>
              <Button
                size="sm"
                variant="flat"
                startContent={<FlaskConical size={14} />}
                isDisabled={!row.configured || card.busy}
                onPress={() => void card.check()}
              >
                测试
              </Button>
            </span>
          </Tooltip>
          {row.configured ? (
            <Tooltip content="删除凭证">
              <Button
                size="sm"
                isIconOnly
                variant="light"
                color="danger"
                aria-label="删除凭证"
                isDisabled={card.busy}
                onPress={async () => {
                  const ok = await confirm({
                    title: `删除 ${row.label} 凭证?`,
                    body: "删除后该平台回落「未配置」态,相关广告回灌 / 商店 / OCR 适配器将停止命中真实现,直到重新配置。",
                    confirmText: "删除",
                    tone: "danger",
                  });
                  if (ok) void card.remove();
                }}
              >
                <Trash2 size={14} />
              </Button>
            </Tooltip>
          ) : null}
        </div>
        {card.test ? (
          card.test.ok ? (
            <Alert
              color="success"
              title="字段齐全(未实连)"
              description="必填字段已配置;尚未真实连接第三方 API 验证可用性。"
            />
          ) : (
            <Alert color="danger" title="校验未通过" description={card.test.reason} />
          )
        ) : null}
      </div>
    </Card>
  );
}

export default function CredentialsPage() {
  const rows = useCredentialRows();
  const outcome = useAlertPair();
  const importEnv = useImport(outcome);
  const { confirm, dialog } = useConfirm();
  return (
    <PageFrame
      title="平台凭证"
      description={DESCRIPTION}
      actions={
        <Button
          variant="flat"
          startContent={<DownloadCloud size={14} />}
          isLoading={importEnv.busy}
          onPress={() => void importEnv.perform()}
        >
          从环境导入(平台级)
        </Button>
      }
    >
      {dialog}
      <AlertPair {...outcome.props} />
      {rows.isError ? (
        <StateView state="error" errorMessage={errorText(rows.error)} onRetry={() => void rows.refetch()} />
      ) : rows.isPending ? (
        <div className="flex flex-col gap-4" aria-label="加载平台凭证">
          <Skeleton className="h-6 w-40 rounded-md" />
          <div className="grid gap-4 md:grid-cols-3">
            {[0, 1, 2].map((i) => (
              <Skeleton key={i} className="h-48 rounded-xl" />
            ))}
          </div>
        </div>
      ) : (
        groupRows(rows.data).map((g) => (
          <section key={g.key} className="flex flex-col gap-3" aria-label={g.label}>
            <h2 className="flex items-center gap-2 text-base font-semibold">
              <span className="text-primary">{GROUP_ICONS[g.key]}</span>
              {g.label}
            </h2>
            <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
              {g.rows.map((r) => (
                <CredentialCard key={r.platform} row={r} outcome={outcome} confirm={confirm} />
              ))}
            </div>
          </section>
        ))
      )}
    </PageFrame>
  );
}
