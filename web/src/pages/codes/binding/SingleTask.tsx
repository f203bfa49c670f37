import { Alert, Button, Chip, Input, Switch, Tooltip } from "@heroui/react";
import { Check, ExternalLink, Lock } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import type { Code } from "../../../api/codes";
import { AlertPair, CODE_STATUS_LABELS, StateView, errorText, useConfirm } from "../../../kit";
import { StatusBadge } from "./StatusBadge";
import { TargetPicker } from "./TargetPicker";
import { bindingTypeLabel, previewTarget, targetComplete, type PreviewTarget, type TargetForm } from "./target";
import { useCodeActions, useLoadedCode } from "./useBinding";

export interface SingleTaskProps {
  /** A token handed over by another task: loaded at once. */
  prefillToken?: string;
  onPreview: (target: PreviewTarget | null, token?: string) => void;
}

const STEPS = (["printed", "assigned", "active"] as const).map((key) => ({
  key,
  label: CODE_STATUS_LABELS[key].binding,
}));

function seedTarget(code: Code): TargetForm {
  return {
    resolutionType: (code.resolutionType as TargetForm["resolutionType"]) || "sku",
    ref: code.targetRef ?? "",
    url: code.targetUrl ?? "",
    label: code.targetRef ?? "",
  };
}

export function SingleTask({ prefillToken, onPreview }: SingleTaskProps) {
  const navigate = useNavigate();
  const { confirm, dialog } = useConfirm();
  const [scanner, setScanner] = useState(false);
  const [input, setInput] = useState(prefillToken ?? "");
  const loaded = useLoadedCode(prefillToken);
  const { bind, voiding } = useCodeActions(loaded.request.token);
  // The form of the newest load, seeded from its answer.
  const [form, setForm] = useState<{ load: number; target: TargetForm } | null>(null);
  const field = useRef<HTMLInputElement>(null);

  if (loaded.settled && form?.load !== loaded.request.n) {
    setForm({ load: loaded.request.n, target: seedTarget(loaded.settled) });
    setInput(loaded.settled.token);
  }
  const code = loaded.code.data;
  const target = form?.target ?? null;
  const setTarget = (next: TargetForm) => setForm((f) => (f ? { ...f, target: next } : f));

  const load = (raw: string) => {
    bind.reset();
    voiding.reset();
    loaded.load(raw);
  };

  useEffect(() => {
    if (scanner) field.current?.focus();
  }, [scanner]);

  useEffect(() => onPreview(previewTarget(target), code?.token), [target, code, onPreview]);

  const askVoid = async () => {
    if (!code) return;
    const ok = await confirm({
      title: "作废此码?",
      body: `码 ${code.token} 将变为「已作废」,不可再绑定,操作留痕且不可撤销。`,
      confirmText: "作废",
      tone: "danger",
    });
    if (!ok) return;
    bind.reset();
    await voiding.perform(code);
  };

  const current = code ? STEPS.findIndex((s) => s.key === code.status) : -1;
  const voidButton = (label: string) => (
    <Button color="danger" variant="flat" isLoading={voiding.busy} onPress={() => void askVoid()}>
      {label}
    </Button>
  );

  return (
    <div className="flex flex-col gap-4">
      <AlertPair {...bind.alerts.props} />
      <AlertPair {...voiding.alerts.props} />
      <section className="flex flex-col gap-2">
        <div className="flex items-center justify-between">
          <h3 className="text-sm font-semibold">加载一个码</h3>
          <Switch size="sm" isSelected={scanner} onValueChange={setScanner}>
            扫枪模式
          </Switch>
        </div>
        <div className="flex gap-2">
          <Input
            ref={field}
            label={scanner ? "用扫枪扫码(自动回车加载)" : "输入码号"}
            value={input}
            onValueChange={setInput}
            onKeyDown={(e) => {
              if (e.key === "Enter" && input.trim()) load(input);
            }}
            classNames={{ input: "font-mono", label: "text-default-600" }}
          />
          <Button
            className="self-center"
            isDisabled={!input.trim()}
            isLoading={loaded.code.isFetching}
            onPress={() => load(input)}
          >
            加载
          </Button>
        </div>
      </section>

      {loaded.code.isError ? (
        <StateView
          state="error"
          errorMessage={errorText(loaded.code.error)}
          onRetry={() => void loaded.code.refetch()}
        />
      ) : loaded.code.isFetching && !code ? (
        <StateView state="loading" loadingLabel="加载码…" />
      ) : !code ? (
        <StateView
          state="empty"
          emptyTitle="先加载一个码"
          emptyHint="输入或扫码加载一个码,即可给它设定含义。不知道有哪些码?去码库页按状态/号段查。"
        />
      ) : (
        <section aria-label="当前码" className="flex flex-col gap-4">
          <div className="flex flex-wrap items-center gap-2">
            <span className="font-mono text-sm">{code.token}</span>
            <StatusBadge status={code.status} />
            <Tooltip content="查看扫码事件、溯源链与绑定历史">
              <Button
                size="sm"
                variant="light"
                endContent={<ExternalLink size={14} />}
                onPress={() => navigate(`/codes/${encodeURIComponent(code.token)}`)}
              >
                查看详情
              </Button>
            </Tooltip>
          </div>
          {code.status === "void" ? (
            <div className="rounded-lg border border-danger/40 bg-danger/[0.07] p-3 text-sm text-danger">
              已作废(终态)—— 不在正常生命周期内。
            </div>
          ) : (
            <ol className="flex items-center gap-2" aria-label="绑定进度">
              {STEPS.map((s, i) => (
                <li
                  key={s.key}
                  className="flex items-center gap-2 text-sm"
                  aria-current={i === current ? "step" : undefined}
                >
                  <span
                    className={`flex h-6 w-6 items-center justify-center rounded-full border text-xs ${
                      i === current
                        ? "border-primary bg-primary text-primary-foreground"
                        : i < current
                          ? "border-success text-success"
                          : "border-default-300 text-default-500"
                    }`}
                  >
                    {i < current ? <Check size={12} /> : i + 1}
                  </span>
                  <span>{s.label}</span>
                  {i < STEPS.length - 1 ? <span className="text-default-300">→</span> : null}
                </li>
              ))}
            </ol>
          )}
          {code.resolutionType || code.targetRef || code.targetUrl ? (
            <div className="flex flex-wrap items-center gap-2 text-sm">
              <span className="text-default-500">当前绑定</span>
              <Chip size="sm" variant="flat">
                {bindingTypeLabel(code.resolutionType)}
              </Chip>
              <span className="break-all font-mono text-xs">{code.targetUrl || code.targetRef || "—"}</span>
            </div>
          ) : null}

          {code.status === "void" ? (
            <Alert color="danger" title="码已作废,不能再绑定。" description="如需重新使用,请去发码页重发新码。" />
          ) : code.status === "active" ? (
            <div className="flex flex-col gap-3">
              <Alert
                color="warning"
                icon={<Lock size={16} />}
                title="已激活 · 改绑已锁"
                description="码已被消费者首次扫码激活,为防偷换目的地,改绑被锁。如需变更,只能作废后重发新码。"
              />
              <div>{voidButton("作废(激活码只能作废)")}</div>
            </div>
          ) : target ? (
            <div className="flex flex-col gap-3">
              <h3 className="text-sm font-semibold">绑到哪</h3>
              <TargetPicker value={target} onChange={setTarget} />
              <div className="flex gap-2">
                <Button
                  color="primary"
                  isDisabled={!targetComplete(target)}
                  isLoading={bind.busy}
                  onPress={() => {
                    voiding.reset();
                    void bind.perform({ code, target });
                  }}
                >
                  {code.status === "assigned" ? "改绑" : "绑定"}
                </Button>
                {voidButton("作废")}
              </div>
            </div>
          ) : null}
        </section>
      )}
      {dialog}
    </div>
  );
}
