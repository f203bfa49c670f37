import { Button, Chip, Input, Select, SelectItem, Skeleton } from "@heroui/react";
import { Clock, Database, GitBranch } from "lucide-react";
import { useState } from "react";
import {
  AlertPair,
  Card,
  DataTable,
  PageFrame,
  StateView,
  TRACE_STAGES,
  errorText,
  formatTime,
  queryState,
  stageDisplay,
  tableQuery,
} from "@/kit";
import { SKU_COLUMNS } from "./columns";
import { nodeText } from "./trace-logic";
import { useAddNode, useSkuTrace, useTraceChain } from "./useTrace";

/** Shown while the token field names another code than the chain on screen. */
export const TRACE_LOOK_UP_FIRST = "token 已改动:先「查链」查看该码,再录入节点。";

const DESCRIPTION = "件级生产链(录原料/生产/质检/物流/零售节点 + 查链)+ SKU 级静态溯源。D 域 M3。";

export default function TracePage() {
  // The code whose chain is shown and whose chain new nodes go to; null before the first ask.
  const [tokenField, setTokenField] = useState("");
  const [token, setToken] = useState<string | null>(null);
  const chain = useTraceChain(token);
  const [stage, setStage] = useState("raw_material");
  const [note, setNote] = useState("");
  const addNode = useAddNode((node) => {
    setNote("");
    setToken(node.token);
  });

  const [skuField, setSkuField] = useState("");
  const [skuId, setSkuId] = useState<string | null>(null);
  const sku = useSkuTrace(skuId);

  const ask = () => {
    const t = tokenField.trim();
    if (!t) return;
    if (t === token) void chain.refetch();
    else setToken(t);
  };

  const askSku = () => {
    const id = skuField.trim();
    if (!id) return;
    if (id === skuId) void sku.refetch();
    else setSkuId(id);
  };

  // Before any ask, a node goes to the typed code; afterwards to the chain on
  // screen, and not at all while the field names another code not looked up.
  const target = token ?? tokenField.trim();
  const typed = tokenField.trim();
  const fieldMoved = token !== null && typed !== "" && typed !== token;
  const add = () => {
    if (target && !fieldMoved) void addNode.perform({ token: target, stage, note: note.trim() });
  };

  const chainState = token === null ? "idle" : queryState(chain, (nodes) => nodes.length === 0);
  const nodes = chain.data ?? [];

  return (
    <PageFrame title="溯源中心" description={DESCRIPTION}>
      <AlertPair {...addNode.alerts.props} />

      <Card title="件级溯源链" icon={<GitBranch size={16} />}>
        <div className="flex flex-col gap-4">
          <div className="flex items-end gap-2">
            <Input
              size="sm"
              label="token"
              className="max-w-md font-mono"
              value={tokenField}
              onValueChange={setTokenField}
              onKeyDown={(e) => {
                if (e.key === "Enter") ask();
              }}
            />
            <Button color="primary" isDisabled={!tokenField.trim()} onPress={ask}>
              查链
            </Button>
          </div>

          {chainState === "loading" ? (
            <div className="flex flex-col gap-2" aria-busy="true">
              {[0, 1, 2].map((i) => (
                <Skeleton key={i} className="h-10 w-full rounded-lg" />
              ))}
            </div>
          ) : chainState === "error" ? (
            <StateView state="error" errorMessage={errorText(chain.error)} onRetry={() => void chain.refetch()} />
          ) : chainState === "idle" ? (
            <StateView
              state="empty"
              emptyTitle="查任意 token 的生产链"
              emptyHint="输入 token 后点「查链」,可查看原料→生产→质检→物流→零售时间线。"
            />
          ) : chainState === "empty" ? (
            <StateView
              state="empty"
              emptyTitle="该 token 暂无溯源节点"
              emptyHint="用下方「录节点」开始记录第一条生产链节点。"
            />
          ) : (
            <div className="flex flex-col gap-2">
              <h3 className="text-sm font-semibold">
                节点({nodes.length})<span className="ml-2 font-mono text-xs font-normal text-default-500">{token}</span>
              </h3>
              <ol aria-label="溯源时间线" className="flex flex-col">
                {nodes.map((node, i) => {
                  const s = stageDisplay(node.stage);
                  const text = nodeText(node.data);
                  return (
                    <li key={node.id} className="relative flex gap-3 pb-4 last:pb-0">
                      <div className="flex flex-col items-center">
                        <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-primary text-xs font-semibold text-primary-foreground">
                          {i + 1}
                        </span>
                        {i < nodes.length - 1 ? <span className="w-px flex-1 bg-divider" /> : null}
                      </div>
                      <div className="flex min-w-0 flex-col gap-1 pt-0.5">
                        <div className="flex flex-wrap items-center gap-2">
                          <Chip size="sm" color={s.color} variant="flat">
                            {s.label}
                          </Chip>
                          <span className="flex items-center gap-1 text-xs text-default-500">
                            <Clock size={12} aria-hidden />
                            {formatTime(node.ts)}
                          </span>
                        </div>
                        {text ? <p className="text-sm text-default-700">{text}</p> : null}
                      </div>
                    </li>
                  );
                })}
              </ol>
            </div>
          )}

          <div className="flex flex-col gap-2 border-t border-divider pt-4">
            <h3 className="text-sm font-semibold">录节点(只能追加,不可改删)</h3>
            <div className="flex flex-wrap items-end gap-2">
              <Select
                size="sm"
                label="阶段"
                className="w-40"
                selectedKeys={[stage]}
                disallowEmptySelection
                onSelectionChange={(keys) => {
                  const k = Array.from(keys)[0];
                  if (k !== undefined) setStage(String(k));
                }}
              >
                {TRACE_STAGES.map((s) => (
                  <SelectItem key={s.key}>{s.label}</SelectItem>
                ))}
              </Select>
              <Input size="sm" label="备注(可选)" className="max-w-sm" value={note} onValueChange={setNote} />
              <Button color="primary" isDisabled={!target || fieldMoved} isLoading={addNode.busy} onPress={add}>
                录入
              </Button>
            </div>
            {target ? (
              <p className="text-xs text-default-500">
                追加到 <span className="font-mono">{target}</span>
              </p>
            ) : null}
            {fieldMoved ? <p className="text-xs text-warning-700">{TRACE_LOOK_UP_FIRST}</p> : null}
          </div>
        </div>
      </Card>

      <Card title="SKU 级静态溯源" icon={<Database size={16} />}>
        <div className="flex flex-col gap-4">
          <div className="flex items-end gap-2">
            <Input
              size="sm"
              label="skuId"
              className="max-w-md font-mono"
              value={skuField}
              onValueChange={setSkuField}
              onKeyDown={(e) => {
                if (e.key === "Enter") askSku();
              }}
            />
            <Button color="primary" isDisabled={!skuField.trim()} onPress={askSku}>
              查询
            </Button>
          </div>
          {skuId === null ? (
            <StateView
              state="empty"
              emptyTitle="查 SKU 的静态溯源资料"
              emptyHint="输入 skuId 后点「查询」,以中文标签查看产地/材质/批次等出厂信息。"
            />
          ) : (
            <DataTable
              ariaLabel="SKU 静态溯源"
              isCompact
              columns={SKU_COLUMNS}
              {...tableQuery(sku)}
              rowKey={(r) => r.field}
              emptyTitle="该 SKU 暂无静态溯源资料"
              emptyHint="可在 SKU 序列化处补录产地、材质、批次等出厂溯源信息。"
            />
          )}
        </div>
      </Card>
    </PageFrame>
  );
}
