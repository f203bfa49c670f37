// Whether the platform can be reached at all, as the console's own requests
// find it: a request the browser could not deliver marks it unreachable, any
// answer (whatever its status) marks it reachable again. While it is
// unreachable a light probe asks now and then, so the notice clears itself
// without the user having to act.
import { resolveApiBase } from "./config";

type Listener = (unreachable: boolean) => void;

let unreachable = false;
const listeners = new Set<Listener>();

function set(next: boolean) {
  if (next === unreachable) return;
  unreachable = next;
  for (const l of [...listeners]) l(next);
}

/** A request of the console's could not be delivered. */
export function noteUnreachable(): void {
  set(true);
}

/** The platform answered something. */
export function noteAnswered(): void {
  set(false);
}

export function platformUnreachable(): boolean {
  return unreachable;
}

export function onReachChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/**
 * Asks once whether the platform answers. An opaque answer counts: the probe
 * carries no credentials and reads nothing, it only needs the connection.
 */
export async function probePlatform(base: string = resolveApiBase()): Promise<boolean> {
  try {
    await fetch(`${base}/`, { method: "GET", mode: "no-cors", credentials: "omit", cache: "no-store" });
    noteAnswered();
    return true;
  } catch {
    noteUnreachable();
    return false;
  }
}
