import { QueryClientProvider } from "@tanstack/react-query";
import { Fragment, useEffect, useMemo, useState, type ReactNode } from "react";
import { createQueryClient } from "../api";
import { onUserChanged } from "../session";

/**
 * Remounts everything below when the signed-in user or organisation changes,
 * with a fresh query cache, so no page keeps another user's state or answers.
 * A first sign-in (nobody before) has nothing to discard and is left alone:
 * remounting there would tear down the sign-in page while it finishes.
 */
export function IdentityBoundary({ children }: { children?: ReactNode }) {
  const [generation, setGeneration] = useState(0);
  useEffect(
    () =>
      onUserChanged((_identity, previous) => {
        if (previous !== null) setGeneration((g) => g + 1);
      }),
    [],
  );
  // One cache per generation: the key changes with the user, so does the client.
  const client = useMemo(() => {
    void generation;
    return createQueryClient();
  }, [generation]);
  return (
    <QueryClientProvider client={client}>
      <Fragment key={generation}>{children}</Fragment>
    </QueryClientProvider>
  );
}
