import type { UseQueryResult } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { errorText } from "./format";
import { StateView, type StateViewProps } from "./StateView";

export interface QueryViewProps<T> extends Omit<StateViewProps, "state" | "children" | "errorMessage" | "onRetry"> {
  query: Pick<UseQueryResult<T>, "data" | "error" | "isPending" | "isError" | "refetch">;
  /** When true for the data, the empty state is shown instead. */
  isEmpty?: (data: T) => boolean;
  children: (data: T) => ReactNode;
}

/**
 * A query's state on the state view: loading while the first answer is out,
 * the failure with "重试" (never zeros or an empty list), empty when `isEmpty`
 * says so, else the children with the data. A refetch keeps showing the last
 * data; a failed refetch shows the failure.
 */
export function QueryView<T>({ query, isEmpty, children, ...view }: QueryViewProps<T>) {
  const state = queryState(query, isEmpty);
  return (
    <StateView
      {...view}
      state={state}
      errorMessage={query.error ? errorText(query.error) : undefined}
      onRetry={() => void query.refetch()}
    >
      {state === "ready" ? children(query.data as T) : null}
    </StateView>
  );
}

/** The state view state of a query (for tables and cards that draw their own states). */
export function queryState<T>(
  query: Pick<UseQueryResult<T>, "data" | "isPending" | "isError">,
  isEmpty?: (data: T) => boolean,
): "loading" | "error" | "empty" | "ready" {
  if (query.isError) return "error";
  if (query.isPending) return "loading";
  if (isEmpty && isEmpty(query.data as T)) return "empty";
  return "ready";
}

/** Props of a DataTable fed by a query: loading rows, failure with "重试", the rows. */
export function tableQuery<T>(query: Pick<UseQueryResult<T[]>, "data" | "error" | "isPending" | "refetch">) {
  return {
    items: query.data ?? [],
    isLoading: query.isPending && !query.error,
    error: query.error ? errorText(query.error) : undefined,
    onRetry: () => void query.refetch(),
  };
}
