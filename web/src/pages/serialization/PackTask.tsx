import { Button, Chip, Input, Select, SelectItem } from "@heroui/react";
import { AlertTriangle, Check, X, XCircle } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { PackageLevel } from "../../api/packages";
import { AlertPair, Card } from "../../kit";
import {
  LEVELS,
  SCAN_STATES,
  applyLinkAnswer,
  applyScan,
  entryText,
  levelLabel,
  packedCount,
  removeEntry,
  tokensToSend,
  type ScanEntry,
} from "./packing";
import { ShortCode } from "./ShortCode";
import { useCreateContainer, useFinishPack } from "./useSerialization";

interface Container {
  token: string;
  level: PackageLevel;
}

function EntryIcon({ entry }: { entry: ScanEntry }) {
  const color = SCAN_STATES[entry.state].color;
  if (entry.state === "dup") return <AlertTriangle size={16} color={color} aria-hidden />;
  if (entry.state === "self") return <XCircle size={16} color={color} aria-hidden />;
  return <Check size={16} color={color} aria-hidden />;
}

export function PackTask({ onShowTree }: { onShowTree: (code: string) => void }) {
  const [level, setLevel] = useState<PackageLevel>("box");
  const [existing, setExisting] = useState("");
  const [container, setContainer] = useState<Container | null>(null);
  const [entries, setEntries] = useState<ScanEntry[]>([]);
  const [scan, setScan] = useState("");
  const creating = useCreateContainer();
  const finishing = useFinishPack();
  const scanField = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (container) scanField.current?.focus();
  }, [container]);

  const take = (next: Container) => {
    setContainer(next);
    setEntries([]);
    setScan("");
    finishing.reset();
  };

  const createNew = async () => {
    finishing.reset();
    const made = await creating.perform(level);
    if (made) take({ token: made.token, level });
  };

  const takeExisting = () => {
    const token = existing.trim();
    if (!token) return;
    setExisting("");
    creating.reset();
    take({ token, level });
  };

  const submitScan = () => {
    const code = scan.trim();
    if (!code || !container) return;
    setEntries((list) => applyScan(list, code, container.token));
    setScan("");
    scanField.current?.focus();
  };

  const finish = async () => {
    if (!container || finishing.busy) return;
    creating.reset();
    const sent = tokensToSend(entries);
    if (sent.length === 0) {
      // Everything listed is already in the container: nothing to send again.
      finishing.alerts.report(
        `没有待提交的码:已收的 ${packedCount(entries)} 件已在${levelLabel(container.level)}内,不会重复提交。`,
      );
      return;
    }
    // A failed finish leaves the list as it was, so the same finish can be sent again.
    const answer = await finishing.perform({ container: container.token, level: container.level, tokens: sent });
    if (answer) setEntries((list) => applyLinkAnswer(list, sent, answer));
    scanField.current?.focus();
  };

  const alerts = (
    <>
      <AlertPair {...creating.alerts.props} />
      <AlertPair {...finishing.alerts.props} />
    </>
  );

  if (!container) {
    return (
      <Card title="扫码装箱">
        <div className="flex flex-col gap-4">
          {alerts}
          <div className="flex flex-col gap-2">
            <span className="text-sm font-semibold">① 这是哪一级容器</span>
            <Select
              size="sm"
              aria-label="容器级别"
              className="max-w-xs"
              selectedKeys={[level]}
              disallowEmptySelection
              onSelectionChange={(keys) => {
                const k = Array.from(keys)[0];
                if (k !== undefined) setLevel(String(k) as PackageLevel);
              }}
            >
              {LEVELS.map((l) => (
                <SelectItem key={l}>{levelLabel(l)}</SelectItem>
              ))}
            </Select>
          </div>
          <div className="flex flex-col gap-2">
            <span className="text-sm font-semibold">② 用哪个箱</span>
            <div className="flex flex-wrap items-center gap-3">
              <Button color="primary" isLoading={creating.busy} onPress={() => void createNew()}>
                新建{levelLabel(level)}码
              </Button>
              <span className="text-sm text-default-500">或</span>
              <Input
                size="sm"
                aria-label="扫/输已有箱码"
                placeholder="扫/输已有箱码"
                className="max-w-xs"
                value={existing}
                onValueChange={setExisting}
                onKeyDown={(e) => {
                  if (e.key === "Enter") takeExisting();
                }}
              />
              <Button variant="flat" isDisabled={!existing.trim()} onPress={takeExisting}>
                用此箱
              </Button>
            </div>
          </div>
        </div>
      </Card>
    );
  }

  const count = packedCount(entries);
  const label = levelLabel(container.level);
  return (
    <Card
      title={
        <span className="flex items-center gap-2">
          正在装{label}
          <ShortCode token={container.token} className="text-default-600" />
        </span>
      }
      actions={
        <Button
          size="sm"
          variant="flat"
          onPress={() => {
            setContainer(null);
            setEntries([]);
            creating.reset();
            finishing.reset();
          }}
        >
          换箱
        </Button>
      }
    >
      <div className="flex flex-col gap-4">
        {alerts}
        <div className="flex flex-wrap items-center gap-3 text-sm">
          <span className="text-default-500">当前{label}</span>
          <Chip size="sm" color="primary" variant="flat">
            {label}
          </Chip>
          <ShortCode token={container.token} />
          <span className="ml-auto text-default-500">
            已装 <strong className="font-mono text-foreground">{count}</strong>
          </span>
        </div>
        <Input
          ref={scanField}
          autoFocus
          variant="bordered"
          aria-label="扫码或输入要装入的码"
          placeholder="扫枪扫码或输入码号,回车装入…"
          value={scan}
          onValueChange={setScan}
          onKeyDown={(e) => {
            if (e.key === "Enter") submitScan();
          }}
        />
        <div className="max-h-[260px] overflow-y-auto rounded-lg border border-divider">
          {entries.length === 0 ? (
            <p className="px-4 py-6 text-center text-sm text-default-500">
              还没扫码。扫枪对准子码连续扫,这里实时累加。
            </p>
          ) : (
            <ul aria-label="已扫的码">
              {entries.map((entry) => (
                <li
                  key={entry.token}
                  className="flex items-center gap-2 border-b border-divider px-3 py-1.5 last:border-b-0"
                >
                  <EntryIcon entry={entry} />
                  <ShortCode token={entry.token} className="text-sm" />
                  <span className="text-xs" style={{ color: SCAN_STATES[entry.state].color }}>
                    {entryText(entry)}
                  </span>
                  <Button
                    isIconOnly
                    size="sm"
                    variant="light"
                    className="ml-auto"
                    aria-label="移除"
                    onPress={() => setEntries((list) => removeEntry(list, entry.token))}
                  >
                    <X size={14} />
                  </Button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <Button color="primary" isDisabled={count === 0} isLoading={finishing.busy} onPress={() => void finish()}>
          完成装箱（{count} 件)
        </Button>
        <p className="text-xs text-default-500">
          装更大容器?换一个托盘容器,把这个箱码当子码扫进去即可(箱码也是码)。
          <button
            type="button"
            className="ml-1 text-primary underline-offset-2 hover:underline"
            onClick={() => onShowTree(container.token)}
          >
            看此箱层级
          </button>
        </p>
      </div>
    </Card>
  );
}
