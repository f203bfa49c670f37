import { Fragment, useEffect, useState, type ReactNode } from "react";
import { onUserChanged } from "../session";

/** Remounts everything below on a change of user or organisation, so no page keeps another user's state. */
export function IdentityBoundary({ children }: { children?: ReactNode }) {
  const [generation, setGeneration] = useState(0);
  useEffect(() => onUserChanged(() => setGeneration((g) => g + 1)), []);
  return <Fragment key={generation}>{children}</Fragment>;
}
