// The sign-in form's state lives for the page, not for one mounted instance:
// the console remounts its whole tree when the identity changes (which a
// sign-in, and the restore after a failed native write, both do), and a
// submission in flight must still be able to show its error or its
// save-password question in the instance that replaced it.
import { useSyncExternalStore } from "react";
import type { HistoryRecord } from "./history";

export interface LoginFormState {
  initialised: boolean;
  history: HistoryRecord[];
  company: string;
  username: string;
  password: string;
  showPassword: boolean;
  /** The password was filled from the saved-password store. */
  fromStore: boolean;
  busy: boolean;
  error: string | null;
  ssoStarting: string | null;
  /** Answer function of the open save-password question. */
  savePrompt: ((accept: boolean) => void) | null;
  /** Moves on every field change; a saved-password fill from before is dropped. */
  fillSeq: number;
}

const initial = (): LoginFormState => ({
  initialised: false,
  history: [],
  company: "",
  username: "",
  password: "",
  showPassword: false,
  fromStore: false,
  busy: false,
  error: null,
  ssoStarting: null,
  savePrompt: null,
  fillSeq: 0,
});

let state = initial();
const listeners = new Set<() => void>();

export function loginFormState(): LoginFormState {
  return state;
}

export function patchLoginForm(patch: Partial<LoginFormState>): void {
  state = { ...state, ...patch };
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function useLoginFormState(): LoginFormState {
  return useSyncExternalStore(subscribe, loginFormState, loginFormState);
}

/** A fresh page load (tests). */
export function resetLoginFormState(): void {
  state = initial();
  for (const listener of [...listeners]) listener();
}
