import { Button, Chip, Input } from "@heroui/react";
import { KeyRound } from "lucide-react";
import { useState } from "react";
import type { Code, CovertVerdict } from "../../../api/codes";
import { CODE_FIELD_MAX_CHARS } from "@contract/limits.ts";
import { DataTable, OneTimeValueDialog, fieldLimit, useConfirm } from "../../../kit";
import { detailStatus } from "../shared/codeTypes";
import { SCAN_COLUMNS } from "./columns";
import { useCovert, useScans, type Outcome } from "./useCodeDetail";

export interface CounterfeitTabProps {
  code: Code;
  outcome: Outcome;
}

function verdictChip(v: CovertVerdict) {
  if (!v.hasCovert) return { color: "danger" as const, text: "本码未设暗码" };
  return v.genuine
    ? { color: "success" as const, text: "暗码匹配 · 正品" }
    : { color: "danger" as const, text: "暗码不匹配 · 可疑" };
}

export function CounterfeitTab({ code, outcome }: CounterfeitTabProps) {
  const status = detailStatus(code.status);
  const { scans, loading } = useScans(code.token);
  // The issued mark lives only while the one-time dialog is open.
  const [issued, setIssued] = useState("");
  const { assign, verify } = useCovert(code.token, outcome, setIssued);
  const [candidate, setCandidate] = useState("");
  const candidateLimit = fieldLimit(candidate, CODE_FIELD_MAX_CHARS);
  const [verdict, setVerdict] = useState<CovertVerdict | null>(null);

  const check = async () => {
    setVerdict(null);
    setVerdict((await verify.perform(candidate)) ?? null);
  };

  // A new mark replaces the old one, which may already be printed.
  const { confirm, dialog } = useConfirm();
  const issue = async () => {
    if (code.hasCovert) {
      const ok = await confirm({
        title: "替换暗码?",
        body: "本码已有暗码。签发新暗码后原暗码立即失效:已印制或已交付的原暗码核验时将显示「暗码不匹配 · 可疑」。",
        confirmText: "替换暗码",
        cancelText: "取消",
        tone: "danger",
      });
      if (ok === false) return;
    }
    void assign.perform();
  };

  const chip = verdict ? verdictChip(verdict) : null;
  return (
    <div className="flex flex-col gap-5">
      <section aria-label="验真状态" className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">验真状态</h3>
        <div className={`flex items-center justify-between rounded-lg px-3 py-2 text-sm ${status.tint}`}>
          <span className="text-default-600">消费者验真页</span>
          <Chip size="sm" variant="flat" color={status.color}>
            {status.verification}
          </Chip>
        </div>
      </section>
      <section aria-label="暗码(二因子防伪)" className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">暗码(二因子防伪)</h3>
        <p className="text-xs text-default-500">为本码签发隐藏暗码;授权方核验暗码判真伪(非公共面)。</p>
        <div className="flex flex-wrap items-center gap-2">
          <Button
            size="sm"
            variant="flat"
            startContent={<KeyRound size={14} />}
            isLoading={assign.busy}
            onPress={() => void issue()}
          >
            签发暗码
          </Button>
          <Input
            size="sm"
            aria-label="核验暗码"
            placeholder="核验暗码"
            className="w-56"
            value={candidate}
            onValueChange={setCandidate}
            {...candidateLimit.props}
          />
          <Button
            size="sm"
            color="primary"
            isDisabled={!candidate.trim() || candidateLimit.over}
            isLoading={verify.busy}
            onPress={check}
          >
            核验
          </Button>
          {chip ? (
            <Chip size="sm" variant="flat" color={chip.color}>
              {chip.text}
            </Chip>
          ) : null}
        </div>
      </section>
      <section aria-label="验真历史 · 扫码地理" className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">验真历史 · 扫码地理</h3>
        <DataTable
          ariaLabel="扫码记录"
          isCompact
          columns={SCAN_COLUMNS}
          items={scans}
          rowKey={(s) => s.id}
          isLoading={loading}
          emptyTitle="暂无扫码记录"
          emptyHint="该码被消费者扫描后,时间 / 渠道 / 地理 / 设备明细将在此呈现。"
        />
      </section>
      <OneTimeValueDialog
        isOpen={issued !== ""}
        value={issued}
        label="暗码已签发"
        hint="暗码只显示这一次,关闭后无法再次查看。请复制并交授权核验方妥善保管。"
        onClose={() => setIssued("")}
      />
      {dialog}
    </div>
  );
}
