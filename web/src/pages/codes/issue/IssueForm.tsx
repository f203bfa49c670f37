import { Button, Chip, Input, Radio, RadioGroup, Select, SelectItem, Tooltip } from "@heroui/react";
import { CircleHelp, FolderCog, Plus, ShieldCheck, Sparkles } from "lucide-react";
import type { Segment } from "../../../api/segments";
import { Card, fieldLimit } from "../../../kit";
import { CODE_TYPES, type CodeType } from "../shared/codeTypes";
import type { DomainOption } from "../shared/domains";
import {
  MAX_COUNT,
  MIN_COUNT,
  PRESETS,
  applyPreset,
  canIssue,
  countError,
  issueButtonText,
  needsRef,
  refFieldLabel,
  TEXT_LIMITS,
  type IssueFormState,
} from "./form";
import { defaultCodeType, normalizePrefixInput, prefixError, segmentOptionText, selectableSegments } from "./segment";

export interface IssueFormProps {
  form: IssueFormState;
  onChange: (form: IssueFormState) => void;
  segments: Segment[];
  domains: DomainOption[];
  domain: string;
  onDomainChange: (host: string) => void;
  issuing: boolean;
  onIssue: () => void;
  onManageSegments: () => void;
}

/** Field hints at a contrast that stays readable on the card. */
const HINT = "text-default-600";
const STRENGTH_TIP =
  "系统固定:80-bit 域宽、码长 14 位,容量约 1.2 万亿亿个,无法被猜出或撞库。码一旦印出不可改容量,故此项不可调。";
const TYPE_TIP =
  "决定每个码代表什么:「一物一码」每件唯一、可防伪与溯源;「一品一码/多品一码」按商品或组共用;「直链」扫码跳网页。选好后,生成时会自动把这批码关联到你填的商品。技术上对应 resolution_type。";

export function IssueForm({
  form,
  onChange,
  segments,
  domains,
  domain,
  onDomainChange,
  issuing,
  onIssue,
  onManageSegments,
}: IssueFormProps) {
  const set = (patch: Partial<IssueFormState>) => onChange({ ...form, ...patch });
  const open = selectableSegments(segments);
  const selectSegment = (prefix: string) => {
    const type = defaultCodeType(segments.find((s) => s.prefix === prefix));
    set({ selectedPrefix: prefix, ...(type ? { type } : {}) });
  };
  const prefixInvalid = prefixError(form.newPrefix);
  const refLimit = fieldLimit(form.ref, TEXT_LIMITS.ref);
  const countInvalid = countError(form.count);

  return (
    <Card title="发一批码" icon={<Sparkles size={16} />} accent>
      <div className="flex flex-col gap-5">
        <div className="flex flex-col gap-2">
          <div className="flex items-center gap-2 text-sm font-medium">
            <span>这批码做什么用?</span>
            <Tooltip content={<div className="max-w-xs text-xs">{TYPE_TIP}</div>}>
              <span className="inline-flex cursor-help items-center gap-1 text-xs text-primary" tabIndex={0}>
                <CircleHelp size={14} />
                怎么选?
              </span>
            </Tooltip>
          </div>
          <RadioGroup
            aria-label="这批码做什么用?"
            orientation="horizontal"
            value={form.type}
            onValueChange={(v) => set({ type: v as CodeType })}
            classNames={{ wrapper: "gap-3" }}
          >
            {CODE_TYPES.map((t) => (
              <Radio key={t.key} value={t.key} description={t.description} classNames={{ description: HINT }}>
                {t.label}
              </Radio>
            ))}
          </RadioGroup>
          <div className="flex flex-wrap items-center gap-2 text-xs text-default-500">
            <span>套用预设:</span>
            {PRESETS.map((p) => (
              <Button key={p.label} size="sm" variant="flat" onPress={() => onChange(applyPreset(form, p))}>
                {p.label}
              </Button>
            ))}
          </div>
        </div>

        {needsRef(form.type) ? (
          <Input
            label={refFieldLabel(form.type)}
            placeholder={form.type === "sku" ? "如 SKU-AB-123" : "目标引用 ref"}
            description="这批码都会指向该商品;被消费者激活后不可再改,确保一物一档。"
            classNames={{ description: HINT }}
            value={form.ref}
            onValueChange={(ref) => set({ ref })}
            isRequired
            isInvalid={refLimit.over}
            errorMessage={refLimit.props.errorMessage}
          />
        ) : null}
        {form.type === "url" ? (
          <div className="flex flex-col gap-2">
            <Input
              label="目的链接(直链)"
              placeholder="https://…"
              value={form.link}
              onValueChange={(link) => set({ link })}
              isRequired
            />
            <p className="text-xs text-warning-600">
              为防止被人改成钓鱼网址,跳转链接需先在「路由」页把目标网址加入白名单。这里会先生成空白码,随后去路由页设置即可。
            </p>
          </div>
        ) : null}

        <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
          {form.newMode ? (
            <div className="flex flex-col gap-2">
              <div className="flex gap-2">
                <Input
                  label="新号段前缀"
                  placeholder="如 A1"
                  value={form.newPrefix}
                  onValueChange={(v) => set({ newPrefix: normalizePrefixInput(v) })}
                  isInvalid={!!prefixInvalid}
                  errorMessage={prefixInvalid}
                  className="w-40"
                  classNames={{ input: "font-mono uppercase" }}
                />
                <Input
                  label="号段名称(可选)"
                  value={form.newName}
                  onValueChange={(newName) => set({ newName })}
                  {...fieldLimit(form.newName, TEXT_LIMITS.newName).props}
                />
              </div>
              {segments.length > 0 ? (
                <Button
                  size="sm"
                  variant="light"
                  className="self-start"
                  onPress={() => set({ newMode: false, newPrefix: "", newName: "" })}
                >
                  选择已有号段
                </Button>
              ) : null}
            </div>
          ) : (
            <div className="flex flex-col gap-2">
              <Select
                label="号段(分组前缀)"
                description="给不同产品线分组管理的码前缀;同批用同一号段即可。"
                classNames={{ description: HINT }}
                placeholder={open.length ? "选择号段" : "暂无号段,请新建"}
                isDisabled={open.length === 0}
                selectedKeys={form.selectedPrefix ? [form.selectedPrefix] : []}
                onSelectionChange={(keys) => {
                  const key = Array.from(keys)[0];
                  if (key !== undefined) selectSegment(String(key));
                }}
              >
                {open.map((s) => {
                  const text = segmentOptionText(s);
                  return (
                    <SelectItem key={s.prefix} textValue={`${s.prefix} ${text.name}`}>
                      <div className="flex items-center gap-2">
                        <Chip size="sm" variant="flat" color="primary" className="font-mono">
                          {s.prefix}
                        </Chip>
                        <span className="truncate">{text.name}</span>
                        <span className="ml-auto text-xs text-default-500">{text.issued}</span>
                      </div>
                    </SelectItem>
                  );
                })}
              </Select>
              <div className="flex gap-2">
                <Button
                  size="sm"
                  variant="light"
                  startContent={<Plus size={14} />}
                  onPress={() => set({ newMode: true, newPrefix: "", newName: "" })}
                >
                  新建号段
                </Button>
                {segments.length > 0 ? (
                  <Button size="sm" variant="light" startContent={<FolderCog size={14} />} onPress={onManageSegments}>
                    管理号段
                  </Button>
                ) : null}
              </div>
            </div>
          )}

          <Input
            type="number"
            label="数量"
            min={MIN_COUNT}
            max={MAX_COUNT}
            step={1}
            inputMode="numeric"
            value={form.count}
            onValueChange={(count) => set({ count })}
            isInvalid={!!countInvalid}
            errorMessage={countInvalid}
            description={`每批 ${MIN_COUNT}–${MAX_COUNT.toLocaleString("en-US")} 个`}
            classNames={{ description: HINT }}
          />
          <Input
            label="批次名(可选)"
            placeholder="如 2026 春季首发"
            value={form.label}
            onValueChange={(label) => set({ label })}
            {...fieldLimit(form.label, TEXT_LIMITS.label).props}
          />
          <Input
            label="备注(可选)"
            value={form.note}
            onValueChange={(note) => set({ note })}
            {...fieldLimit(form.note, TEXT_LIMITS.note).props}
            classNames={{ label: HINT, description: HINT }}
          />
        </div>

        <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
          <Select
            label="扫码访问域名"
            description="印在码上、消费者扫码后先到达的域名(可换成你的品牌域名)。"
            classNames={{ description: HINT }}
            selectedKeys={[domain]}
            disallowEmptySelection
            onSelectionChange={(keys) => {
              const key = Array.from(keys)[0];
              if (key !== undefined) onDomainChange(String(key));
            }}
          >
            {domains.map((d) => (
              <SelectItem key={d.host}>{d.label}</SelectItem>
            ))}
          </Select>
          <Tooltip content={<div className="max-w-xs text-xs">{STRENGTH_TIP}</div>}>
            <div className="flex items-center gap-3 rounded-xl bg-default-100 px-4 py-2" tabIndex={0}>
              <ShieldCheck size={18} className="text-success" />
              <div>
                <div className="text-xs text-default-500">防伪强度(系统设定)</div>
                <div className="text-sm font-semibold">高 · 14 位防猜码</div>
              </div>
            </div>
          </Tooltip>
        </div>

        <div className="flex flex-wrap items-center gap-3">
          <Button color="primary" onPress={onIssue} isDisabled={!canIssue(form, issuing)} isLoading={issuing}>
            {issueButtonText(form.type)}
          </Button>
          <span className="text-xs text-default-500">系统自动防重复生成,可放心点击</span>
        </div>
      </div>
    </Card>
  );
}
