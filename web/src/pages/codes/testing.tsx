// Test helpers of the code pages: the in-process simulator, a signed-in
// session and the router the pages expect.
import "../../kit/testing/domPolyfills";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter, Route, Routes } from "react-router";
import { commitSignIn, currentAccessToken, signIn } from "../../session";
import { API_BASE, DEMO, startSim, type SimHandle } from "../../test/sim";

export { API_BASE };

export interface CodeSim extends SimHandle {
  /** JSON call to the simulator as the signed-in user (outside the page). */
  api<T = unknown>(method: string, path: string, body?: unknown): Promise<T>;
}

export async function signedInSim(): Promise<CodeSim> {
  const sim = await startSim();
  const set = await signIn(DEMO);
  await commitSignIn(set, `${DEMO.companyName} · ${DEMO.username}`);
  const api = async <T,>(method: string, path: string, body?: unknown): Promise<T> => {
    const res = await sim.fetch(`/api/v1${path}`, {
      method,
      headers: { Authorization: `Bearer ${currentAccessToken()}`, "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
    return (await res.json()) as T;
  };
  return { ...sim, api };
}

/** Renders a page at `path` under a route `pattern` (for path parameters). */
export function renderPage(page: ReactNode, path = "/", pattern = "*") {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path={pattern} element={page} />
      </Routes>
    </MemoryRouter>,
  );
}
