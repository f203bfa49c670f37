import { Alert, Button, Chip, Tab, Tabs } from "@heroui/react";
import { ArrowLeft, FileText, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { getCode, listScans, voidCode, type Code, type Scan } from "../../../api/codes";
import { listTraceNodes, type TraceNode } from "../../../api/trace";
import { AlertPair, Card, PageFrame, StateView, errorText, useConfirm } from "../../../kit";
import { detailStatus } from "../shared/codeTypes";
import { BindingTab } from "./BindingTab";
import { CounterfeitTab } from "./CounterfeitTab";
import { LifecycleCard } from "./LifecycleCard";
import { TraceTab } from "./TraceTab";

interface Loaded {
  token: string;
  code?: Code;
  error?: string;
}

export default function CodeDetailPage() {
  const token = useParams().token ?? "";
  const navigate = useNavigate();
  const { confirm, dialog } = useConfirm();
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [trace, setTrace] = useState<{ token: string; nodes: TraceNode[] }>({ token: "", nodes: [] });
  const [scans, setScans] = useState<{ token: string; list: Scan[] } | null>(null);
  const [message, setMessage] = useState<{ error?: string; success?: string }>({});
  const [voiding, setVoiding] = useState(false);
  // The token on screen, for answers that arrive after the user moved on.
  const shown = useRef(token);
  shown.current = token;

  useEffect(() => {
    const ctrl = new AbortController();
    const { signal } = ctrl;
    setLoaded(null);
    setScans(null);
    setTrace({ token, nodes: [] });
    setMessage({});
    getCode(token, signal).then(
      (code) => setLoaded({ token, code }),
      (e) => !signal.aborted && setLoaded({ token, error: errorText(e) }),
    );
    listTraceNodes(token, signal).then(
      (nodes) => setTrace({ token, nodes }),
      () => undefined,
    );
    listScans(token, signal).then(
      (list) => setScans({ token, list }),
      () => !signal.aborted && setScans({ token, list: [] }),
    );
    return () => ctrl.abort();
  }, [token]);

  const reloadTrace = useCallback(async (of: string) => {
    try {
      const nodes = await listTraceNodes(of);
      if (shown.current === of) setTrace({ token: of, nodes });
    } catch {
      // The chain stays as it was; the node itself was recorded.
    }
  }, []);

  const code = loaded?.token === token ? loaded.code : undefined;
  const failure = loaded?.token === token ? loaded.error : undefined;
  const back = (
    <Button
      variant="light"
      size="sm"
      startContent={<ArrowLeft size={16} />}
      className="self-start"
      onPress={() => navigate("/issue")}
    >
      返回发码
    </Button>
  );

  if (failure) {
    return (
      <div className="flex flex-col gap-4">
        {back}
        <Alert color="danger" title={failure} />
      </div>
    );
  }
  if (!code) return <StateView state="loading" loadingLabel="加载码详情…" />;

  const status = detailStatus(code.status);
  const isVoid = code.status === "void";

  const askVoid = async () => {
    const answer = await confirm({
      title: "作废此码?",
      body: (
        <p className="text-sm">
          作废<strong className="font-bold text-danger">不可逆</strong>:码将永久失效(终态
          void),后续扫码走兜底/可疑页,操作记入审计。
          {code.status === "active" ? " 该码已激活,作废后只能新发码替换。" : ""}
        </p>
      ),
      confirmText: "确认作废",
      cancelText: "取消",
      tone: "danger",
      reasonRequired: true,
      reasonLabel: "作废原因",
    });
    if (!answer) return;
    const of = code.token;
    setVoiding(true);
    setMessage({});
    try {
      const updated = await voidCode(of, answer.reason);
      if (shown.current === token) {
        setLoaded({ token, code: updated });
        setMessage({ success: "已作废" });
      }
    } catch (e) {
      setMessage({ error: errorText(e) });
    } finally {
      setVoiding(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      {back}
      <PageFrame
        title="码详情"
        titleExtra={
          <Chip size="sm" variant="flat" color={status.color}>
            {status.label}
          </Chip>
        }
        description={
          <>
            token <span className="font-mono">{code.token}</span>
          </>
        }
        actions={
          isVoid ? (
            <Chip color="danger" variant="flat">
              已作废
            </Chip>
          ) : (
            <Button
              color="danger"
              variant="bordered"
              startContent={<Trash2 size={16} />}
              isLoading={voiding}
              onPress={askVoid}
            >
              作废
            </Button>
          )
        }
      >
        <AlertPair error={message.error} success={message.success} onClose={() => setMessage({})} />
        <LifecycleCard code={code} />
        <Card title="码档案" icon={<FileText size={16} />}>
          <Tabs aria-label="码档案" destroyInactiveTabPanel={false} variant="underlined">
            <Tab key="binding" title="绑定">
              <BindingTab code={code} />
            </Tab>
            <Tab key="counterfeit" title="防伪">
              <CounterfeitTab
                code={code}
                scans={scans?.token === token ? scans.list : []}
                scansLoading={scans?.token !== token}
                onError={(error) => setMessage({ error })}
              />
            </Tab>
            <Tab key="trace" title="溯源">
              <TraceTab
                token={trace.token || code.token}
                nodes={trace.token === token ? trace.nodes : []}
                onAdded={reloadTrace}
                onError={(error) => setMessage({ error })}
                onSuccess={(success) => setMessage({ success })}
              />
            </Tab>
          </Tabs>
        </Card>
      </PageFrame>
      {dialog}
    </div>
  );
}
