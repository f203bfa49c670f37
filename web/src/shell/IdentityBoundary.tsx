import { Fragment, useEffect, useState, type ReactNode } from "react";
import { onUserChanged } from "../session";

/**
 * Remounts everything below when the signed-in user or organisation changes
 * (the signed-in shell below then starts a fresh query cache), so no page
 * keeps another user's state or answers. A first sign-in (nobody before) has
 * nothing to discard and is left alone: remounting there would tear down the
 * sign-in page while it finishes.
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
  return <Fragment key={generation}>{children}</Fragment>;
}
