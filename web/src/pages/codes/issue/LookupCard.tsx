import { Alert, Button, Chip, Input } from "@heroui/react";
import { ExternalLink, ScanSearch } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { Card, codeStatusView, errorText } from "../../../kit";
import { lookupTypeLabel } from "../shared/codeTypes";
import { codeDetailPath } from "./ResultPanel";
import { useLookup } from "./useIssue";

export function LookupCard() {
  const navigate = useNavigate();
  const [token, setToken] = useState("");
  const { lookUp, code, error, busy } = useLookup();
  const status = code ? codeStatusView(code.status) : undefined;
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
            onKeyDown={(e) => e.key === "Enter" && lookUp(token)}
            classNames={{ input: "font-mono" }}
          />
          <Button
            color="primary"
            className="self-center"
            isDisabled={!token.trim()}
            isLoading={busy}
            onPress={() => lookUp(token)}
          >
            查询
          </Button>
        </div>
        {error ? <Alert color="danger" title={errorText(error)} /> : null}
        {code ? (
          <div className="flex flex-wrap items-center gap-2" aria-label="查询结果">
            <Chip size="sm" variant="flat" color={status?.color} title={status?.title}>{`状态 ${status?.label}`}</Chip>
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
