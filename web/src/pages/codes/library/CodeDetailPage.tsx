import { Button, Chip, Tab, Tabs } from "@heroui/react";
import { REASON_MAX_CHARS } from "@contract/limits.ts";
import { ArrowLeft, FileText, Trash2 } from "lucide-react";
import { useNavigate, useParams } from "react-router";
import type { Code } from "../../../api/codes";
import { AlertPair, Card, PageFrame, QueryView, useAlertPair, useConfirm } from "../../../kit";
import { detailStatus } from "../shared/codeTypes";
import { BindingTab } from "./BindingTab";
import { CounterfeitTab } from "./CounterfeitTab";
import { LifecycleCard } from "./LifecycleCard";
import { TraceTab } from "./TraceTab";
import { useCode, useVoid, type Outcome } from "./useCodeDetail";

function BackButton() {
  const navigate = useNavigate();
  return (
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
}

function CodeView({ code, outcome }: { code: Code; outcome: Outcome }) {
  const { confirm, dialog } = useConfirm();
  const voiding = useVoid(code.token, outcome);
  const status = detailStatus(code.status);
  const isVoid = code.status === "void";

  const askVoid = async () => {
    await confirm({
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
      reasonMax: REASON_MAX_CHARS,
      onConfirm: (r) => {
        outcome.clear();
        return voiding.attempt(r.reason);
      },
    });
  };

  return (
    <>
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
              isLoading={voiding.busy}
              onPress={askVoid}
            >
              作废
            </Button>
          )
        }
      >
        <AlertPair {...outcome.props} />
        <LifecycleCard code={code} />
        <Card title="码档案" icon={<FileText size={16} />}>
          <Tabs aria-label="码档案" destroyInactiveTabPanel={false} variant="underlined">
            <Tab key="binding" title="绑定">
              <BindingTab code={code} />
            </Tab>
            <Tab key="counterfeit" title="防伪">
              <CounterfeitTab code={code} outcome={outcome} />
            </Tab>
            <Tab key="trace" title="溯源">
              <TraceTab token={code.token} outcome={outcome} />
            </Tab>
          </Tabs>
        </Card>
      </PageFrame>
      {dialog}
    </>
  );
}

/** One code's page; everything it holds belongs to that token. */
function CodeDetail({ token }: { token: string }) {
  const code = useCode(token);
  const outcome = useAlertPair();
  return (
    <div className="flex flex-col gap-4">
      <BackButton />
      <QueryView query={code} loadingLabel="加载码详情…">
        {(c) => <CodeView code={c} outcome={outcome} />}
      </QueryView>
    </div>
  );
}

export default function CodeDetailPage() {
  const token = useParams().token ?? "";
  // A new token starts afresh: no answer, input or message of the previous code carries over.
  return <CodeDetail key={token} token={token} />;
}
