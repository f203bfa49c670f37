import { Button } from "@heroui/react";
import { RefreshCw } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { StateView } from "./StateView";

export interface RenderBoundaryProps {
  children?: ReactNode;
  /** A change (the route, say) clears a caught fault. */
  resetKey?: unknown;
  /** "panel" fills the page's place; "inline" is a small retry button (header services). */
  variant?: "panel" | "inline";
  /** Names what failed, for the inline button's accessible name. */
  label?: string;
}

interface State {
  error: Error | null;
  resetKey: unknown;
}

/**
 * Catches a render fault below it and shows it in place, with "重试", so one
 * broken page or header service never replaces the whole console.
 */
export class RenderBoundary extends Component<RenderBoundaryProps, State> {
  state: State = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  static getDerivedStateFromProps(props: RenderBoundaryProps, state: State): Partial<State> | null {
    if (props.resetKey !== state.resetKey) return { error: null, resetKey: props.resetKey };
    return null;
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error("[console] render fault", error, info.componentStack);
  }

  private retry = () => this.setState({ error: null });

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    if (this.props.variant === "inline") {
      return (
        <Button
          size="sm"
          variant="light"
          color="danger"
          startContent={<RefreshCw size={14} />}
          aria-label={`${this.props.label ?? "该功能"}出错了,重试`}
          title={error.message}
          onPress={this.retry}
        >
          重试
        </Button>
      );
    }
    return <StateView state="error" errorMessage={`页面出错了:${error.message}`} onRetry={this.retry} />;
  }
}
