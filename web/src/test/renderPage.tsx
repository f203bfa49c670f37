// Page test set-up shared by every page area: the in-process simulator with a
// signed-in session, and a render under a router with a fresh query cache.
import "../kit/testing/domPolyfills";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter, Route, Routes } from "react-router";
import { createQueryClient } from "../api/query";
import { commitSignIn, currentAccessToken, signIn } from "../session";
import { API_BASE, DEMO, startSim, type SimHandle } from "./sim";

export { API_BASE, DEMO };

export interface PageSim extends SimHandle {
  /** JSON call to the simulator as the signed-in user (outside the page). */
  api<T = unknown>(method: string, path: string, body?: unknown): Promise<T>;
}

/** Starts the simulator in-process and signs the demo user in through the session client. */
export async function signedInSim(options: Record<string, unknown> = {}): Promise<PageSim> {
  const sim = await startSim(options);
  const set = await signIn(DEMO);
  await commitSignIn(set, `${DEMO.companyName} · ${DEMO.username}`);
  const api = async <T,>(method: string, path: string, body?: unknown): Promise<T> => {
    const res = await sim.fetch(`/api/v1${path}`, {
      method,
      headers: { Authorization: `Bearer ${currentAccessToken()}`, "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
    const text = await res.text();
    return (text ? JSON.parse(text) : undefined) as T;
  };
  return { ...sim, api };
}

/**
 * Renders a page at `path` under a route `pattern` (for path parameters),
 * with a query cache of its own (pass one to look into it).
 */
export function renderPage(page: ReactNode, path = "/", pattern = "*", client: QueryClient = createQueryClient()) {
  const view = render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={pattern} element={page} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { ...view, client };
}
