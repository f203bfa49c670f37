// What the assistant page hands the conversation space: the host context
// (credentials, platform root, role, theme slots, branding) and the native
// bridge. The credentials are getters read at each use, never a copy taken
// when the page mounted, so a renewed token reaches the next call.
import { createContext, useContext, type ReactNode } from "react";
import { platformRoot } from "../../api/config";
import { currentAccessToken, currentOrgId, invokeNative, listenNative } from "../../session";

export interface AuthTokens {
  accessToken: string;
  orgId: string | null;
}

export interface OpenclawHostContextValue {
  /** The signed-in user's token and organisation now, or null when signed out. */
  authTokens: () => AuthTokens | null;
  coreBaseUrl: string;
  /** "owner" would forward token changes to the runtime; this page is a consumer. */
  hostRole: "consumer" | "owner";
  /** Style classes by named slot; a missing slot keeps the space's own style. */
  themeClasses: Record<string, string>;
  hideBranding: boolean;
}

export interface OpenclawHostBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: (event: { payload: unknown }) => void) => Promise<() => void>;
}

const HostContext = createContext<OpenclawHostContextValue | null>(null);
const BridgeContext = createContext<OpenclawHostBridge | null>(null);

export function OpenclawHostContextProvider({
  value,
  children,
}: {
  value: OpenclawHostContextValue;
  children: ReactNode;
}) {
  return <HostContext.Provider value={value}>{children}</HostContext.Provider>;
}

export function OpenclawHostBridgeProvider({ value, children }: { value: OpenclawHostBridge; children: ReactNode }) {
  return <BridgeContext.Provider value={value}>{children}</BridgeContext.Provider>;
}

export function useOpenclawHostContext(): OpenclawHostContextValue {
  const value = useContext(HostContext);
  if (!value)
    throw new Error(
      "useOpenclawHostContext: missing <OpenclawHostContextProvider> — wrap <OpenclawSpace> with the provider",
    );
  return value;
}

export function useOpenclawHostBridge(): OpenclawHostBridge {
  const value = useContext(BridgeContext);
  if (!value) throw new Error("useOpenclawHostBridge: missing <OpenclawHostBridgeProvider>");
  return value;
}

/** The product's light rose palette over the space's default dark slots. */
export const ROSE_THEME: Record<string, string> = {
  shell: "bg-white text-default-800",
  toolbar: "border-b border-pink-100 bg-white",
  title: "text-pink-600",
  sidebar: "bg-pink-50/40 border-r border-pink-100",
  inputBox: "border-t border-pink-100 bg-white",
  sendButton: "bg-pink-500 text-white",
  userBubble: "bg-pink-500 text-white",
  assistantBubble: "bg-pink-50 text-default-800",
  errorBubble: "bg-danger-50 text-danger",
};

/** The host context of the assistant page. */
export const pageHostContext: OpenclawHostContextValue = {
  authTokens: () => {
    const accessToken = currentAccessToken();
    return accessToken ? { accessToken, orgId: currentOrgId() } : null;
  },
  coreBaseUrl: platformRoot(),
  hostRole: "consumer",
  themeClasses: ROSE_THEME,
  hideBranding: true,
};

/** The command bridge and event channel, as the space expects them. */
export const pageHostBridge: OpenclawHostBridge = {
  invoke: (command, args) => invokeNative(command, args),
  listen: (event, handler) => listenNative(event, (payload) => handler({ payload })),
};
