import { Button, Spinner } from "@heroui/react";
import { CircleExclamationPoint, Inbox, KeyRound, RefreshCw } from "lucide-react";
import type { ReactNode } from "react";
import { useInRouterContext, useNavigate } from "react-router";
import { tint } from "./tone";

export type ViewState = "ready" | "loading" | "error" | "unconfigured" | "empty";

export interface StateViewProps {
  state: ViewState;
  children?: ReactNode;
  loadingLabel?: string;
  errorMessage?: ReactNode;
  onRetry?: () => void;
  configHint?: ReactNode;
  configLabel?: string;
  configHref?: string;
  emptyTitle?: ReactNode;
  emptyHint?: ReactNode;
  emptyAction?: ReactNode;
}

const ERROR = "#DC2626";
const AMBER = "#F59E0B";
const PINK = "#db2777";

function Block({
  color,
  icon,
  title,
  hint,
  children,
}: {
  color: string;
  icon: ReactNode;
  title: ReactNode;
  hint?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 px-6 py-14 text-center">
      <div
        className="flex h-12 w-12 items-center justify-center rounded-xl"
        style={{ backgroundColor: tint(color, 0.08), color }}
      >
        {icon}
      </div>
      <div className="text-base font-semibold text-foreground">{title}</div>
      {hint ? <div className="max-w-md text-sm text-default-500">{hint}</div> : null}
      {children}
    </div>
  );
}

function ConfigButton({ href, label }: { href: string; label: string }) {
  const inRouter = useInRouterContext();
  return inRouter ? (
    <RoutedConfigButton href={href} label={label} />
  ) : (
    <Button color="primary" variant="flat" size="sm" onPress={() => window.location.assign(href)}>
      {label}
    </Button>
  );
}

function RoutedConfigButton({ href, label }: { href: string; label: string }) {
  const navigate = useNavigate();
  return (
    <Button color="primary" variant="flat" size="sm" onPress={() => navigate(href)}>
      {label}
    </Button>
  );
}

/** One of five page states; "ready" renders the children. */
export function StateView(props: StateViewProps) {
  switch (props.state) {
    case "ready":
      return <>{props.children}</>;
    case "loading": {
      const label = props.loadingLabel ?? "加载中…";
      return (
        <div className="flex items-center justify-center py-14">
          <Spinner label={label} aria-label={label} />
        </div>
      );
    }
    case "error":
      return (
        <Block
          color={ERROR}
          icon={<CircleExclamationPoint size={22} />}
          title="加载失败"
          hint={props.errorMessage ?? "请稍后重试。"}
        >
          {props.onRetry ? (
            <Button size="sm" variant="flat" startContent={<RefreshCw size={14} />} onPress={props.onRetry}>
              重试
            </Button>
          ) : null}
        </Block>
      );
    case "unconfigured":
      return (
        <Block
          color={AMBER}
          icon={<KeyRound size={22} />}
          title="待配置凭证"
          hint={props.configHint ?? "该能力需先配置第三方凭证后才会产生数据。配置完成即自动接通。"}
        >
          <ConfigButton href={props.configHref ?? "/credentials"} label={props.configLabel ?? "去配置凭证"} />
        </Block>
      );
    case "empty":
      return (
        <Block color={PINK} icon={<Inbox size={22} />} title={props.emptyTitle ?? "还没有数据"} hint={props.emptyHint}>
          {props.emptyAction}
        </Block>
      );
  }
}
