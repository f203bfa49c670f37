// One property editor per module type. Every edit merges the changed keys into
// the module's props; nothing is sent until "保存" or "发布".
import { Button, Checkbox, Input, Select, SelectItem, Switch, Textarea } from "@heroui/react";
import { Plus, Trash2 } from "lucide-react";
import { SECTION_LABELS, type SectionKey } from "@contract/experience/types.ts";
import type { ExperienceNode } from "@contract/experiences.ts";
import type { AdUnit } from "../../api/experiences";
import {
  FIELD_TYPE_OPTIONS,
  REDIRECT_HINT,
  SECTION_ORDER,
  WARRANTY_PRESETS,
  chosenSections,
  fieldProblem,
  minHeight,
  moveNode,
  numberOrZero,
  parseOptions,
  positiveInt,
  redirectWarning,
  toggleSection,
  typeLabel,
  type FieldDraft,
} from "./experience-logic";

type Props = Record<string, unknown>;

export interface PropertyEditorProps {
  node: ExperienceNode;
  onChange: (patch: Props, remove?: string[]) => void;
  /** Allowlist domains; undefined while not loaded (the redirect check is off). */
  allow?: string[];
  adUnits?: AdUnit[];
}

const text = (v: unknown) => (typeof v === "string" ? v : v === undefined || v === null ? "" : String(v));

function Field({
  label,
  prop,
  props,
  onChange,
  placeholder,
  rows,
}: {
  label: string;
  prop: string;
  props: Props;
  onChange: PropertyEditorProps["onChange"];
  placeholder?: string;
  rows?: number;
}) {
  const common = {
    size: "sm" as const,
    variant: "bordered" as const,
    label,
    placeholder,
    value: text(props[prop]),
    onValueChange: (v: string) => onChange({ [prop]: v }),
  };
  return rows ? <Textarea {...common} minRows={rows} /> : <Input {...common} />;
}

function Note({ children }: { children: string }) {
  return <p className="text-xs text-default-500">{children}</p>;
}

function FieldListEditor({ fields, onChange }: { fields: FieldDraft[]; onChange: (f: FieldDraft[]) => void }) {
  const update = (i: number, patch: Partial<FieldDraft>) =>
    onChange(fields.map((f, j) => (j === i ? { ...f, ...patch } : f)));
  return (
    <div className="flex flex-col gap-2">
      <div className="text-xs font-medium text-default-600">表单字段</div>
      {fields.length === 0 ? <Note>还没有字段,点下方添加。消费者将填写这些信息。</Note> : null}
      {fields.map((f, i) => {
        const problem = fieldProblem(f);
        return (
          <div key={i} className="flex flex-col gap-2 rounded-lg border border-divider p-2" data-testid="form-field">
            <div className="flex items-center gap-2">
              <Input
                size="sm"
                variant="bordered"
                aria-label="字段标签"
                placeholder="显示给消费者的标签,如「邮箱」"
                value={f.label}
                onValueChange={(v) => update(i, { label: v })}
              />
              <Button
                size="sm"
                isIconOnly
                variant="light"
                color="danger"
                aria-label="删除字段"
                onPress={() => onChange(fields.filter((_, j) => j !== i))}
              >
                <Trash2 size={14} />
              </Button>
            </div>
            <Input
              size="sm"
              variant="bordered"
              aria-label="字段名"
              placeholder="字段名(英文,如 email)"
              value={f.name}
              onValueChange={(v) => update(i, { name: v })}
            />
            <div className="flex items-center gap-2">
              <Select
                size="sm"
                variant="bordered"
                aria-label="字段类型"
                className="flex-1"
                selectedKeys={[f.type || "text"]}
                onSelectionChange={(keys) => {
                  const type = String([...(keys as Set<string>)][0] ?? "text");
                  update(i, type === "select" ? { type } : { type, options: undefined });
                }}
              >
                {FIELD_TYPE_OPTIONS.map(([value, label]) => (
                  <SelectItem key={value}>{label}</SelectItem>
                ))}
              </Select>
              <Switch
                size="sm"
                classNames={{ base: "shrink-0", label: "whitespace-nowrap" }}
                isSelected={f.required === true}
                onValueChange={(v) => update(i, { required: v })}
              >
                必填
              </Switch>
            </div>
            {f.type === "select" ? (
              <Textarea
                size="sm"
                variant="bordered"
                label="下拉选项(每行一个)"
                minRows={2}
                defaultValue={(f.options ?? []).join("\n")}
                onValueChange={(v) => update(i, { options: parseOptions(v) })}
                color={problem ? "warning" : "default"}
                description={problem}
              />
            ) : null}
          </div>
        );
      })}
      <div>
        <Button
          size="sm"
          variant="flat"
          startContent={<Plus size={14} />}
          onPress={() => onChange([...fields, { name: "", label: "", type: "text" }])}
        >
          添加字段
        </Button>
      </div>
    </div>
  );
}

function fieldsOf(props: Props): FieldDraft[] {
  return (Array.isArray(props.fields) ? props.fields : []).map((f) => {
    const r = (f ?? {}) as Record<string, unknown>;
    return {
      name: text(r.name),
      label: text(r.label),
      type: text(r.type) || "text",
      ...(r.required === true ? { required: true } : {}),
      ...(Array.isArray(r.options) ? { options: r.options.map(text) } : {}),
    };
  });
}

const cleanField = (f: FieldDraft): Record<string, unknown> => ({
  name: f.name,
  label: f.label,
  type: f.type,
  ...(f.required ? { required: true } : {}),
  ...(f.type === "select" ? { options: f.options ?? [] } : {}),
});

function RedirectField({ props, onChange, allow }: Pick<PropertyEditorProps, "onChange" | "allow"> & { props: Props }) {
  const value = text(props.success_redirect);
  const warning = redirectWarning(value, allow);
  return (
    <Input
      size="sm"
      variant="bordered"
      label="提交后跳转 URL(选填)"
      placeholder="https://www.brand.example/manual"
      value={value}
      color={warning ? "warning" : "default"}
      description={warning ?? REDIRECT_HINT}
      onValueChange={(v) => (v ? onChange({ success_redirect: v }) : onChange({}, ["success_redirect"]))}
    />
  );
}

function FormEditor({ node, onChange, allow, warranty }: PropertyEditorProps & { warranty: boolean }) {
  const props = node.props ?? {};
  const fields = fieldsOf(props);
  const setFields = (f: FieldDraft[]) => onChange({ fields: f.map(cleanField) });
  return (
    <div className="flex flex-col gap-3">
      <Field label="标题" prop="title" props={props} onChange={onChange} />
      <Field label="提交按钮文案" prop="submitLabel" props={props} onChange={onChange} />
      {warranty ? (
        <div className="flex flex-col gap-2">
          <div className="text-xs font-medium text-default-600">常用保修字段 · 点击添加</div>
          <div className="flex flex-wrap gap-1">
            {WARRANTY_PRESETS.map((p) => (
              <Button
                key={p.name}
                size="sm"
                variant="flat"
                isDisabled={fields.some((f) => f.name === p.name)}
                onPress={() => setFields([...fields, { ...p, ...(p.options ? { options: [...p.options] } : {}) }])}
              >
                {p.label}
              </Button>
            ))}
          </div>
        </div>
      ) : null}
      <FieldListEditor fields={fields} onChange={setFields} />
      <RedirectField props={props} onChange={onChange} allow={allow} />
    </div>
  );
}

function SectionsEditor({ value, onChange }: { value: unknown; onChange: (s: SectionKey[]) => void }) {
  const chosen = chosenSections(value);
  const rest = SECTION_ORDER.filter((k) => !chosen.includes(k));
  return (
    <div className="flex flex-col gap-1">
      <div className="text-xs font-medium text-default-600">展示区块 · 勾选并排序(自上而下渲染)</div>
      {chosen.map((k, i) => (
        <div key={k} className="flex items-center gap-1 rounded-md border border-divider px-2 py-1">
          <Checkbox size="sm" isSelected onValueChange={() => onChange(toggleSection(chosen, k))}>
            {SECTION_LABELS[k]}
          </Checkbox>
          <span className="flex-1" />
          <Button size="sm" variant="light" isDisabled={i === 0} onPress={() => onChange(moveNode(chosen, i, -1))}>
            上移
          </Button>
          <Button
            size="sm"
            variant="light"
            isDisabled={i === chosen.length - 1}
            onPress={() => onChange(moveNode(chosen, i, 1))}
          >
            下移
          </Button>
        </div>
      ))}
      {rest.map((k) => (
        <div key={k} className="rounded-md border border-dashed border-divider px-2 py-1">
          <Checkbox size="sm" isSelected={false} onValueChange={() => onChange(toggleSection(chosen, k))}>
            {SECTION_LABELS[k]}
          </Checkbox>
        </div>
      ))}
    </div>
  );
}

function HubEditor({ props, onChange }: { props: Props; onChange: PropertyEditorProps["onChange"] }) {
  const links = (Array.isArray(props.links) ? props.links : []).map((l) => {
    const r = (l ?? {}) as Record<string, unknown>;
    return { label: text(r.label), url: text(r.url) };
  });
  const set = (next: Array<{ label: string; url: string }>) => onChange({ links: next });
  return (
    <div className="flex flex-col gap-2">
      <div className="text-xs font-medium text-default-600">链接树</div>
      {links.length === 0 ? <Note>还没有链接,点下方添加。</Note> : null}
      {links.map((l, i) => (
        <div key={i} className="flex items-center gap-2">
          <Input
            size="sm"
            variant="bordered"
            aria-label="文案"
            placeholder="文案"
            value={l.label}
            onValueChange={(v) => set(links.map((x, j) => (j === i ? { ...x, label: v } : x)))}
          />
          <Input
            size="sm"
            variant="bordered"
            aria-label="链接 URL"
            placeholder="https://"
            value={l.url}
            onValueChange={(v) => set(links.map((x, j) => (j === i ? { ...x, url: v } : x)))}
          />
          <Button
            size="sm"
            isIconOnly
            variant="light"
            color="danger"
            aria-label="删除链接"
            onPress={() => set(links.filter((_, j) => j !== i))}
          >
            <Trash2 size={14} />
          </Button>
        </div>
      ))}
      <div>
        <Button
          size="sm"
          variant="flat"
          startContent={<Plus size={14} />}
          onPress={() => set([...links, { label: "", url: "" }])}
        >
          添加链接
        </Button>
      </div>
    </div>
  );
}

function AdSlotEditor({
  props,
  onChange,
  adUnits,
}: { props: Props } & Pick<PropertyEditorProps, "onChange" | "adUnits">) {
  const unit = text(props.ad_unit_id);
  return (
    <div className="flex flex-col gap-3">
      {adUnits && adUnits.length > 0 ? (
        <Select
          size="sm"
          variant="bordered"
          label="广告位"
          placeholder="选择 monetization 广告位"
          selectedKeys={unit ? [unit] : []}
          disabledKeys={adUnits.filter((u) => !u.enabled).map((u) => u.id)}
          onSelectionChange={(keys) => onChange({ ad_unit_id: String([...(keys as Set<string>)][0] ?? "") })}
        >
          {adUnits.map((u) => (
            <SelectItem key={u.id} description={`${u.network} · ${u.adFormat}`}>
              {u.name}
            </SelectItem>
          ))}
        </Select>
      ) : (
        <Field
          label="广告位 ID"
          prop="ad_unit_id"
          props={props}
          onChange={onChange}
          placeholder="mon_ad_units id(未开通变现服务时手输)"
        />
      )}
      <Input
        size="sm"
        variant="bordered"
        type="number"
        label="最小高度(px)"
        value={text(props.min_height)}
        onValueChange={(v) => onChange({ min_height: minHeight(v) })}
      />
      <Note>创意由变现服务在隔离 iframe 内渲染;收入记账/分成归 pelkor-monetization,发布时校验广告位归属。</Note>
    </div>
  );
}

function GenericEditor({ props, onChange }: { props: Props; onChange: PropertyEditorProps["onChange"] }) {
  const entries = Object.entries(props);
  if (entries.length === 0) return <Note>该模块无可视化标量属性;复杂结构由专用编辑器维护。</Note>;
  return (
    <div className="flex flex-col gap-2">
      {entries.map(([key, value]) => {
        if (typeof value === "boolean")
          return (
            <Select
              key={key}
              size="sm"
              variant="bordered"
              label={key}
              selectedKeys={[value ? "true" : "false"]}
              onSelectionChange={(keys) => onChange({ [key]: [...(keys as Set<string>)][0] === "true" })}
            >
              <SelectItem key="true">是</SelectItem>
              <SelectItem key="false">否</SelectItem>
            </Select>
          );
        if (typeof value === "number")
          return (
            <Input
              key={key}
              size="sm"
              variant="bordered"
              type="number"
              label={key}
              value={String(value)}
              onValueChange={(v) => onChange({ [key]: numberOrZero(v) })}
            />
          );
        if (typeof value === "string")
          return (
            <Input
              key={key}
              size="sm"
              variant="bordered"
              label={key}
              value={value}
              onValueChange={(v) => onChange({ [key]: v })}
            />
          );
        return <Note key={key}>{`「${key}」为结构化字段,由对应专用编辑器维护(此处不暴露裸 JSON)。`}</Note>;
      })}
    </div>
  );
}

export function PropertyEditor(p: PropertyEditorProps) {
  const { node, onChange } = p;
  const props = node.props ?? {};
  const f = (label: string, prop: string, placeholder?: string, rows?: number) => (
    <Field
      key={prop}
      label={label}
      prop={prop}
      props={props}
      onChange={onChange}
      placeholder={placeholder}
      rows={rows}
    />
  );
  let body;
  switch (node.type) {
    case "Text":
      body = f("文本", "text", undefined, 2);
      break;
    case "Image":
      body = [f("图片 URL", "src"), f("替代文本", "alt")];
      break;
    case "Video":
    case "Audio":
      body = f("媒体 URL", "src");
      break;
    case "Document":
      body = [f("PDF URL", "src"), f("按钮文案", "label")];
      break;
    case "Link":
    case "Shopping":
      body = [f("目的地 URL", "url"), f("按钮文案", "label")];
      break;
    case "iFrame":
      body = f("嵌入 URL", "src");
      break;
    case "CustomHtml":
      body = f("自定义 HTML(将被 sanitize)", "html", undefined, 3);
      break;
    case "Discount":
      body = (
        <>
          <Select
            size="sm"
            variant="bordered"
            label="优惠类型"
            selectedKeys={[text(props.discountType) || "percent"]}
            onSelectionChange={(keys) => onChange({ discountType: String([...(keys as Set<string>)][0] ?? "percent") })}
          >
            <SelectItem key="percent">百分比折扣</SelectItem>
            <SelectItem key="amount">固定金额减免</SelectItem>
            <SelectItem key="free_shipping">免运费</SelectItem>
          </Select>
          {f("标题", "label", "如「会员专属优惠」")}
          {f("奖励说明", "rewardLabel", "如「下单立享 9 折」")}
          {f("购物 CTA 链接(可选)", "shopUrl", "https://你的店铺/…")}
          {f("CTA 按钮文案", "cta", "去使用")}
          <Note>优惠码由系统发唯一一次性码,消费者打开页面时自动领取。</Note>
        </>
      );
      break;
    case "AccountHub":
      body = (
        <>
          {f("标题", "title", "我的账户")}
          <SectionsEditor value={props.sections} onChange={(s) => onChange({ sections: s })} />
          <Note>数据(积分/等级/订单等)由会员 SDK 实时拉取,页面不存个人信息。</Note>
        </>
      );
      break;
    case "Wishlist":
      body = (
        <>
          {f("标题", "title", "我的心愿单")}
          <Switch size="sm" isSelected={props.shareable === true} onValueChange={(v) => onChange({ shareable: v })}>
            允许分享心愿单(生成分享链接)
          </Switch>
          <Input
            size="sm"
            variant="bordered"
            type="number"
            label="心愿上限(可选)"
            placeholder="不限"
            defaultValue={text(props.maxItems)}
            onValueChange={(v) => {
              const n = positiveInt(v);
              if (n === undefined) onChange({}, ["maxItems"]);
              else onChange({ maxItems: n });
            }}
          />
        </>
      );
      break;
    case "ReferralPage":
      body = (
        <>
          {f("标题", "title", "推荐有礼")}
          {f("奖励说明", "rewardLabel", "如「好友下单,双方各得优惠券」")}
          <Switch size="sm" isSelected={props.shareable !== false} onValueChange={(v) => onChange({ shareable: v })}>
            展示推荐人分享区(专属链接 + 折扣码)
          </Switch>
          {f("购物 CTA 链接(可选)", "shopUrl")}
          {f("CTA 按钮文案", "shopCta", "立即购买")}
          <Note>推荐链接/折扣码由系统按访客生成,自动完成老带新归因。</Note>
        </>
      );
      break;
    case "Form":
      body = <FormEditor {...p} warranty={false} />;
      break;
    case "Warranty":
      body = <FormEditor {...p} warranty />;
      break;
    case "AdSlot":
      body = <AdSlotEditor props={props} onChange={onChange} adUnits={p.adUnits} />;
      break;
    case "Hub":
      body = <HubEditor props={props} onChange={onChange} />;
      break;
    default:
      body = <GenericEditor props={props} onChange={onChange} />;
  }
  return (
    <section className="flex flex-col gap-3" aria-label={`编辑「${typeLabel(node.type)}」`}>
      <h3 className="text-sm font-semibold">{`编辑「${typeLabel(node.type)}」`}</h3>
      {body}
    </section>
  );
}
