import { useNavigate, useRouteError } from "react-router";
// By file, not the kit index: the index would bring every kit component into the first screen.
import { StateView } from "../kit/StateView";

/** What the router shows for a fault it caught (a page chunk that failed to load, say): never its default screen. */
export function RouteFault() {
  const error = useRouteError();
  const navigate = useNavigate();
  const message = error instanceof Error ? error.message : String(error ?? "");
  return (
    <div className="p-6">
      <StateView state="error" errorMessage={`页面出错了:${message}`} onRetry={() => navigate(0)} />
    </div>
  );
}
