import { Button, Chip, Divider, Input, Select, SelectItem, Switch, Tooltip } from "@heroui/react";
import { Ban, Play, Save, ShieldCheck, Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { BlocklistEntry, GatePolicy, VisitorSignal } from "../../api/accessControl";
import { AlertPair, Card, DataTable, PageFrame, errorText, useConfirm, type TableColumnDef } from "../../kit";
import {
  addToList,
  atLeastOne,
  edit,
  rangeText,
  rangeValid,
  suggestions,
  verdictDisplay,
  verdictRule,
  type ListKind,
} from "./gate-logic";
import { useAccessControl } from "./useAccessControl";

const DESCRIPTION =
  "扫码落地前的准入闸(边缘毫秒级、绝不回源):可疑 IP / 数据中心·云厂商(含 Amazon FBA·AWS,按 ASN)/ CIDR / 设备 / 地域 / 访问次数 / 订单地理匹配 任一不过即拦。被拦的坏流量可「斗篷跳转」到安全页(如亚马逊 listing),避免 FBA 库房·爬虫看到返现链接(《22》§7)。分流(按区域给合法用户选语言·站点版本)在「规则编辑器」。";

function ListInput<T extends string | number>({
  label,
  hint,
  placeholder,
  value,
  kind,
  onChange,
  offer,
}: {
  label: string;
  hint?: string;
  placeholder: string;
  value: T[];
  kind: ListKind;
  onChange: (next: T[]) => void;
  offer?: boolean;
}) {
  const [text, setText] = useState("");
  const [refused, setRefused] = useState<string[]>([]);
  const commit = () => {
    const r = addToList(value, text, kind);
    onChange(r.next);
    setRefused(r.refused);
    setText("");
  };
  return (
    <div className="flex flex-col gap-1" role="group" aria-label={label}>
      <span className="text-sm font-medium">
        {label}
        {hint ? <span className="font-normal text-default-500">{` · ${hint}`}</span> : null}
      </span>
      <div className="flex flex-wrap gap-1">
        {value.length === 0 ? (
          <span className="text-xs text-default-500">（空 = 不限制）</span>
        ) : (
          value.map((v) => (
            <Chip key={String(v)} size="sm" variant="flat" onClose={() => onChange(value.filter((x) => x !== v))}>
              {String(v)}
            </Chip>
          ))
        )}
      </div>
      <div className="flex gap-2">
        <Input
          aria-label={label}
          size="sm"
          placeholder={placeholder}
          value={text}
          onValueChange={setText}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              commit();
            }
          }}
        />
        <Button size="sm" variant="flat" onPress={commit}>{`添加${label}`}</Button>
      </div>
      {refused.length ? <span className="text-xs text-danger">{`已忽略非法项:${refused.join("、")}`}</span> : null}
      {offer ? (
        <div className="flex flex-wrap gap-2 text-xs">
          {suggestions(value as string[]).map((s) => (
            <button key={s} type="button" className="text-primary" onClick={() => onChange([...value, s as T])}>
              {`+${s}`}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}

function Strategy({
  title,
  description,
  on,
  onToggle,
  children,
}: {
  title: string;
  description: string;
  on: boolean;
  onToggle: (v: boolean) => void;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="flex flex-col gap-3 rounded-lg border border-default-200 p-3">
      <div className="flex items-start gap-3">
        <Switch aria-label={title} size="sm" isSelected={on} onValueChange={onToggle} />
        <div>
          <p className="font-medium">{title}</p>
          <p className="text-xs text-default-500">{description}</p>
        </div>
      </div>
      {on ? <div className="flex flex-col gap-3 pl-2">{children}</div> : null}
    </section>
  );
}

function Toggle({ label, value, onChange }: { label: ReactNode; value: boolean; onChange: (v: boolean) => void }) {
  return (
    <Switch size="sm" isSelected={value} onValueChange={onChange}>
      <span className="text-sm">{label}</span>
    </Switch>
  );
}

function PolicyForm({ policy, set }: { policy: GatePolicy; set: (change: (d: GatePolicy) => void) => void }) {
  const s = policy.strategies;
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-3">
        <Switch aria-label="总开关" isSelected={policy.enabled} onValueChange={(v) => set((d) => void (d.enabled = v))}>
          总开关
        </Switch>
        <Chip size="sm" variant="flat" color={policy.enabled ? "success" : "default"}>
          {policy.enabled ? "已启用" : "已关闭"}
        </Chip>
      </div>
      <p className="text-xs text-default-500">关闭 = 调试放行(所有访客直通,不建议在生产长期关闭)。</p>
      <div className="flex flex-col gap-2">
        <p className="font-medium">被拒后去向</p>
        <p className="text-xs text-default-500">
          坏流量(FBA库房/AWS/可疑)被拦后看到什么。跳转目标须在该码的重定向白名单内。
        </p>
        <Select
          aria-label="被拒后去向"
          selectedKeys={[policy.denyAction.mode]}
          onSelectionChange={(k) => {
            const mode = k === "all" ? undefined : ([...k][0] as string | undefined);
            if (mode) set((d) => void (d.denyAction.mode = mode));
          }}
        >
          <SelectItem key="block">显示拦截页(403)</SelectItem>
          <SelectItem key="cloak">斗篷跳转到安全页(推荐防封)</SelectItem>
        </Select>
        {policy.denyAction.mode === "cloak" ? (
          <Input
            label="跳转目标 URL"
            placeholder="https://www.amazon.com/dp/B0XXXXXXX"
            value={policy.denyAction.cloakUrl ?? ""}
            onValueChange={(v) => set((d) => void (d.denyAction.cloakUrl = v.trim() || undefined))}
          />
        ) : null}
      </div>
      <Strategy
        title="可疑 IP"
        description="命中黑名单(数据中心/VPN/代理)即拒;边缘 WASM 判定。"
        on={s.ipValidation.enabled}
        onToggle={(v) => set((d) => void (d.strategies.ipValidation.enabled = v))}
      >
        <Toggle
          label="拦截可疑 IP(黑名单区间)"
          value={s.ipValidation.blockSuspiciousIps}
          onChange={(v) => set((d) => void (d.strategies.ipValidation.blockSuspiciousIps = v))}
        />
        <Toggle
          label={
            <>
              拦截数据中心/云厂商(含 <b>Amazon FBA / AWS</b> · 按 ASN,补黑名单漏网)
            </>
          }
          value={s.ipValidation.blockHosting}
          onChange={(v) => set((d) => void (d.strategies.ipValidation.blockHosting = v))}
        />
        <ListInput
          label="自定义 ASN 黑名单"
          hint="按网络归属号拦(如 16509=AWS);数字"
          placeholder="16509"
          kind="asn"
          value={s.ipValidation.blockedAsns}
          onChange={(v) => set((d) => void (d.strategies.ipValidation.blockedAsns = v))}
        />
        <ListInput
          label="按组织名拦"
          hint="网络归属组织名含关键词即拒(如 AMAZON)"
          placeholder="AMAZON"
          kind="text"
          value={s.ipValidation.blockedAsOrgs}
          onChange={(v) => set((d) => void (d.strategies.ipValidation.blockedAsOrgs = v))}
        />
        <ListInput
          label="额外黑名单 CIDR"
          hint="in 即拒"
          placeholder="10.0.0.0/8"
          kind="cidr"
          value={s.ipValidation.blockedIpRanges}
          onChange={(v) => set((d) => void (d.strategies.ipValidation.blockedIpRanges = v))}
        />
        <ListInput
          label="白名单 CIDR"
          hint="非空则不在其中即拒"
          placeholder="203.0.113.0/24"
          kind="cidr"
          value={s.ipValidation.allowedIpRanges}
          onChange={(v) => set((d) => void (d.strategies.ipValidation.allowedIpRanges = v))}
        />
      </Strategy>
      <Strategy
        title="设备"
        description="设备类型 / 中文内置浏览器 / 浏览器家族黑白名单。"
        on={s.deviceValidation.enabled}
        onToggle={(v) => set((d) => void (d.strategies.deviceValidation.enabled = v))}
      >
        <Toggle
          label="允许移动"
          value={s.deviceValidation.allowMobile}
          onChange={(v) => set((d) => void (d.strategies.deviceValidation.allowMobile = v))}
        />
        <Toggle
          label="允许桌面"
          value={s.deviceValidation.allowDesktop}
          onChange={(v) => set((d) => void (d.strategies.deviceValidation.allowDesktop = v))}
        />
        <Toggle
          label="拦截中文浏览器"
          value={s.deviceValidation.blockChineseBrowser}
          onChange={(v) => set((d) => void (d.strategies.deviceValidation.blockChineseBrowser = v))}
        />
        <ListInput
          label="浏览器黑名单"
          placeholder="wechat"
          kind="browser"
          offer
          value={s.deviceValidation.blockedBrowsers}
          onChange={(v) => set((d) => void (d.strategies.deviceValidation.blockedBrowsers = v))}
        />
        <ListInput
          label="浏览器白名单"
          hint="非空则不在其中即拒"
          placeholder="chrome"
          kind="browser"
          offer
          value={s.deviceValidation.allowedBrowsers}
          onChange={(v) => set((d) => void (d.strategies.deviceValidation.allowedBrowsers = v))}
        />
      </Strategy>
      <Strategy
        title="地域"
        description="时区不匹配(疑似 VPN)+ 国家黑白名单。"
        on={s.geoValidation.enabled}
        onToggle={(v) => set((d) => void (d.strategies.geoValidation.enabled = v))}
      >
        <Toggle
          label="时区匹配(反 VPN)"
          value={s.geoValidation.checkTimezone}
          onChange={(v) => set((d) => void (d.strategies.geoValidation.checkTimezone = v))}
        />
        <Toggle
          label="国家门禁"
          value={s.geoValidation.checkCountry}
          onChange={(v) => set((d) => void (d.strategies.geoValidation.checkCountry = v))}
        />
        {s.geoValidation.checkCountry ? (
          <>
            <ListInput
              label="允许国家"
              hint="非空则不在其中即拒;ISO 码"
              placeholder="US"
              kind="country"
              value={s.geoValidation.allowedCountries}
              onChange={(v) => set((d) => void (d.strategies.geoValidation.allowedCountries = v))}
            />
            <ListInput
              label="禁止国家"
              placeholder="CN"
              kind="country"
              value={s.geoValidation.blockedCountries}
              onChange={(v) => set((d) => void (d.strategies.geoValidation.blockedCountries = v))}
            />
          </>
        ) : null}
      </Strategy>
      <Strategy
        title="访问次数"
        description="同码超限即拒(边缘权威计数 / cookie 软计数)。"
        on={s.visitLimits.enabled}
        onToggle={(v) => set((d) => void (d.strategies.visitLimits.enabled = v))}
      >
        <Input
          label="最多访问次数"
          type="number"
          size="sm"
          className="w-40"
          value={String(s.visitLimits.maxVisits)}
          onValueChange={(t) => set((d) => void (d.strategies.visitLimits.maxVisits = atLeastOne(t)))}
        />
      </Strategy>
      <Strategy
        title="订单(兑换时校验)"
        description="需有效订单 / 已兑换 / 已退款 / 收货地与访问地匹配。扫码时无订单,此组在「兑换/提交」时生效(控制面)。"
        on={s.orderValidation.enabled}
        onToggle={(v) => set((d) => void (d.strategies.orderValidation.enabled = v))}
      >
        <Toggle
          label="拒已兑换"
          value={s.orderValidation.checkRedeemed}
          onChange={(v) => set((d) => void (d.strategies.orderValidation.checkRedeemed = v))}
        />
        <Toggle
          label="拒已退款"
          value={s.orderValidation.checkRefunded}
          onChange={(v) => set((d) => void (d.strategies.orderValidation.checkRefunded = v))}
        />
        <Select
          label="收货地 ↔ 访问地匹配级别"
          size="sm"
          selectedKeys={[s.orderValidation.geoMatchLevel]}
          onSelectionChange={(k) => {
            const level = k === "all" ? undefined : ([...k][0] as string | undefined);
            if (level) set((d) => void (d.strategies.orderValidation.geoMatchLevel = level));
          }}
        >
          <SelectItem key="none">不验证</SelectItem>
          <SelectItem key="country">国家</SelectItem>
          <SelectItem key="state">国家+州</SelectItem>
          <SelectItem key="city">国家+州+城市</SelectItem>
        </Select>
      </Strategy>
    </div>
  );
}

const FRAME = {
  success: "border-success",
  danger: "border-danger",
  warning: "border-warning",
  default: "border-default-300",
} as const;

const VISITOR = {
  ip: "",
  country: "US",
  ipTz: "America/Los_Angeles",
  userTz: "America/Los_Angeles",
  visits: "1",
  order: "",
  ua: "",
};

function signalOf(v: typeof VISITOR): VisitorSignal {
  return {
    ip: v.ip.trim(),
    geo: { country: v.country.trim(), timezone: v.ipTz.trim() },
    userTimezone: v.userTz.trim(),
    visitCount: atLeastOne(v.visits),
    order: { id: v.order.trim() },
    ...(v.ua.trim() ? { userAgent: v.ua.trim() } : {}),
  };
}

export default function AccessControlPage() {
  const p = useAccessControl();
  const { confirm, dialog } = useConfirm();
  const [visitor, setVisitor] = useState(VISITOR);
  const [range, setRange] = useState("");
  const [label, setLabel] = useState("");
  const field = (key: keyof typeof VISITOR, name: string, placeholder?: string, type?: string) => (
    <Input
      label={name}
      size="sm"
      placeholder={placeholder}
      type={type}
      value={visitor[key]}
      onValueChange={(v) => setVisitor((s) => ({ ...s, [key]: v }))}
    />
  );
  const draft = p.draft;
  const verdict = p.simulation.data;
  const shown = verdict ? verdictDisplay(verdict) : undefined;

  const askRemove = async (e: BlocklistEntry) => {
    const ok = await confirm({
      title: "移除该黑名单区间?",
      tone: "danger",
      confirmText: "移除",
      body: `${rangeText(e)}${e.label ? `（${e.label}）` : ""}`,
    });
    if (ok) await p.remove.perform(e.id);
  };

  const columns: TableColumnDef<BlocklistEntry>[] = [
    { key: "range", label: "区间", render: (e) => <span className="font-mono text-xs">{rangeText(e)}</span> },
    { key: "label", label: "标注", render: (e) => e.label || "—" },
    {
      key: "scope",
      label: "范围",
      render: (e) => (
        <Chip size="sm" variant="flat" color={e.enterpriseId ? "primary" : "default"}>
          {e.enterpriseId ? "本企业" : "平台基线"}
        </Chip>
      ),
    },
    {
      key: "remove",
      label: "操作",
      align: "end",
      render: (e) =>
        e.enterpriseId ? (
          <Button
            isIconOnly
            size="sm"
            variant="light"
            color="danger"
            aria-label={`移除 ${rangeText(e)}`}
            onPress={() => void askRemove(e)}
          >
            <Trash2 size={14} />
          </Button>
        ) : (
          <Tooltip content="平台基线区间,不可在此删除">
            <span className="inline-flex opacity-40" aria-label="平台基线区间,不可在此删除">
              <Trash2 size={14} />
            </span>
          </Tooltip>
        ),
    },
  ];

  const addRange = async () => {
    const added = await p.add.perform({ start: range, label });
    if (added) {
      setRange("");
      setLabel("");
    }
  };
  const badRange = range.trim() !== "" && !rangeValid(range);

  return (
    <PageFrame title="准入门禁 · 权限控制" description={DESCRIPTION}>
      {dialog}
      <AlertPair
        error={p.alerts.error || (p.loadError ? errorText(p.loadError) : "")}
        success={p.alerts.success}
        onClose={p.alerts.onClose}
      />
      <div className="grid gap-6 lg:grid-cols-2">
        <Card
          title="门禁策略"
          icon={<ShieldCheck size={16} />}
          actions={
            <div className="flex items-center gap-2 text-sm">
              <span>套用模板:</span>
              <Button size="sm" variant="flat" onPress={() => void p.applyTemplate.perform("strict")}>
                严格
              </Button>
              <Button size="sm" variant="flat" onPress={() => void p.applyTemplate.perform("relaxed")}>
                宽松
              </Button>
            </div>
          }
        >
          {!draft ? (
            <p className="text-sm text-default-500">{p.policy.isError ? "策略加载失败" : "加载策略中…"}</p>
          ) : (
            <div className="flex flex-col gap-4">
              <PolicyForm policy={draft} set={(change) => p.setDraft(edit(draft, change))} />
              <Divider />
              <div>
                <Button
                  color="primary"
                  startContent={<Save size={16} />}
                  isLoading={p.save.busy}
                  onPress={() => void p.save.perform(draft)}
                >
                  保存并发布门禁
                </Button>
              </div>
              {p.policy.data?.rulesetId ? (
                <p className="text-xs text-default-500">
                  门禁规则集:<span className="font-mono">{p.policy.data.rulesetId}</span> · 挂到码后即用此策略。
                </p>
              ) : null}
            </div>
          )}
        </Card>
        <div className="flex flex-col gap-6">
          <Card title=" 测试访客" icon={<Play size={16} />}>
            <div className="flex flex-col gap-3">
              <p className="text-sm text-default-500">
                填入一个访客信号,预览门禁会放行 / 拒绝 / 挑战 —— 与线上边缘同一套内核判定。
              </p>
              <div className="grid grid-cols-2 gap-2">
                {field("ip", "IP", "1.2.3.4")}
                {field("country", "国家(ISO)", "US")}
                {field("ipTz", "IP 时区", "America/New_York")}
                {field("userTz", "客户端时区", "America/Los_Angeles")}
                {field("visits", "访问次数", undefined, "number")}
                {field("order", "订单号", "留空=无订单")}
              </div>
              {field("ua", "User-Agent", "Mozilla/5.0 …(留空=未知)")}
              <div>
                <Button
                  color="primary"
                  size="sm"
                  isLoading={p.simulation.isPending}
                  onPress={() => p.simulate(signalOf(visitor))}
                >
                  模拟判定
                </Button>
              </div>
              {verdict && shown ? (
                <section
                  aria-label="判定结果"
                  className={`flex flex-col gap-2 rounded-lg border-2 p-3 ${FRAME[shown.color]}`}
                >
                  <div className="flex flex-wrap items-center gap-2">
                    <Chip color={shown.color} variant="solid">
                      {shown.label}
                    </Chip>
                    {verdictRule(verdict) ? (
                      <Chip size="sm" variant="flat">
                        {verdictRule(verdict)}
                      </Chip>
                    ) : null}
                  </div>
                  {verdict.outcome.reason ? <p className="text-sm">{`原因:${verdict.outcome.reason}`}</p> : null}
                  {verdict.outcome.url ? <p className="text-sm">{`去向:斗篷跳转 → ${verdict.outcome.url}`}</p> : null}
                  <Divider />
                  <div className="flex flex-wrap gap-1">
                    {Object.entries(verdict.dims).map(([k, v]) => (
                      <Chip key={k} size="sm" variant="flat">{`${k}=${String(v)}`}</Chip>
                    ))}
                  </div>
                </section>
              ) : null}
            </div>
          </Card>
          <Card
            title=" IP 黑名单"
            icon={<Ban size={16} />}
            actions={
              <Chip size="sm" variant="flat">
                {`${p.count.data?.count ?? 0} 条`}
              </Chip>
            }
          >
            <div className="flex flex-col gap-3">
              <div className="flex items-start gap-2">
                <Input
                  label="区间"
                  size="sm"
                  placeholder="10.0.0.0/8 或 1.2.3.4"
                  value={range}
                  onValueChange={setRange}
                  isInvalid={badRange}
                  errorMessage={badRange ? "格式非法(CIDR 或单 IP)" : undefined}
                />
                <Input label="标注" size="sm" placeholder="可选" value={label} onValueChange={setLabel} />
                <Button
                  size="sm"
                  color="primary"
                  className="mt-1"
                  isLoading={p.add.busy}
                  onPress={() => {
                    if (!rangeValid(range)) {
                      p.refuseRange();
                      return;
                    }
                    void addRange();
                  }}
                >
                  加入黑名单
                </Button>
              </div>
              <DataTable
                ariaLabel="IP 黑名单"
                isCompact
                columns={columns}
                items={p.blocklist.data ?? []}
                rowKey={(e) => e.id}
                isLoading={p.blocklist.isPending && !p.blocklist.error}
                error={p.blocklist.error ? errorText(p.blocklist.error) : undefined}
                onRetry={() => void p.blocklist.refetch()}
                emptyTitle="暂无黑名单区间"
                emptyHint="上方加一条 CIDR / 单 IP,或经 P6 批量导入。"
              />
            </div>
          </Card>
        </div>
      </div>
    </PageFrame>
  );
}
