import { Alert, Button, Chip, Input } from "@heroui/react";
import { ExternalLink, ScanSearch } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { getCode, type Code } from "../../../api/codes";
import { Card, errorText } from "../../../kit";
import { libraryStatus, lookupTypeLabel } from "../shared/codeTypes";
import { useGeneration } from "../shared/generation";
import { codeDetailPath } from "./ResultPanel";

export function LookupCard() {
  const navigate = useNavigate();
  const [token, setToken] = useState("");
  const [busy, setBusy] = useState(false);
  const [answer, setAnswer] = useState<{ code?: Code; error?: string } | null>(null);
  const gen = useGeneration();

  const lookUp = async () => {
    const t = token.trim();
    if (!t) return;
    const g = gen.begin();
    setBusy(true);
    setAnswer(null);
    try {
      const code = await getCode(t);
      if (gen.isCurrent(g)) setAnswer({ code });
    } catch (e) {
      if (gen.isCurrent(g)) setAnswer({ error: errorText(e) });
    } finally {
      if (gen.isCurrent(g)) setBusy(false);
    }
  };

  const code = answer?.code;
  return (
    <Card title="查看码" icon={<ScanSearch size={16} />}>
      <div className="flex flex-col gap-3">
        <div className="flex gap-2">
          <Input
            aria-label="token"
            label="token"
            size="sm"
            value={token}
            onValueChange={setToken}
            onKeyDown={(e) => e.key === "Enter" && lookUp()}
            classNames={{ input: "font-mono" }}
          />
          <Button color="primary" className="self-center" isDisabled={!token.trim()} isLoading={busy} onPress={lookUp}>
            查询
          </Button>
        </div>
        {answer?.error ? <Alert color="danger" title={answer.error} /> : null}
        {code ? (
          <div className="flex flex-wrap items-center gap-2" aria-label="查询结果">
            <Chip size="sm" variant="flat" color={libraryStatus(code.status).color}>{`状态 ${code.status}`}</Chip>
            <Chip size="sm" variant="flat">{`类型 ${lookupTypeLabel(code.resolutionType)}`}</Chip>
            <Chip size="sm" variant="flat" color={code.activatedAt ? "success" : "default"}>
              {code.activatedAt ? "已激活" : "未激活"}
            </Chip>
            <Button
              size="sm"
              variant="light"
              endContent={<ExternalLink size={14} />}
              onPress={() => navigate(codeDetailPath(code.token))}
            >
              打开详情
            </Button>
          </div>
        ) : null}
      </div>
    </Card>
  );
}
