import { Component, type ReactNode } from "react";

interface Props {
  title: string;
  children: ReactNode;
}

/** Catches a page that throws while rendering, so the rail keeps working. */
export class PageBoundary extends Component<Props, { error: Error | null }> {
  state = { error: null as Error | null };

  static getDerivedStateFromError(error: unknown) {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown) {
    console.error("[AdminConsole] page render failed", error);
  }

  render() {
    if (!this.state.error) return this.props.children;
    return (
      <div role="alert" className="rounded-xl border border-danger-200 bg-danger-50 p-4">
        <p className="text-sm font-semibold text-danger-700">{this.props.title}</p>
        <pre className="mt-2 max-h-[400px] overflow-auto whitespace-pre-wrap break-all font-mono text-xs text-danger-800">
          {this.state.error.message}
        </pre>
      </div>
    );
  }
}
