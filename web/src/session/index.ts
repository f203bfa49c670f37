// Public surface of the session client for the shell and the pages.
export {
  clearLocalSession,
  commitSignIn,
  currentAccessToken,
  currentAccessToken as accessToken,
  currentOrgId,
  currentOrgId as selectedOrgId,
  currentTokens,
  GRACE_MS,
  isMockAuth,
  isSignedIn,
  listenNativeChanges,
  localUserKey,
  onTokensChanged,
  onUserChanged,
  pageNavigate,
  pendingNativeWrite,
  readStoredTokens,
  reconcileIsImmediate,
  reconcileWithNative,
  refreshSession,
  registerDefaultProduct,
  scopeList,
  sessionCredentials,
  sessionGeneration,
  setPageNavigator,
  signIn,
  signOut,
  storedDisplayName,
  storeTokens,
  tokenUserKey,
  SESSION_CHANGED,
  SessionUnknownError,
  type Credentials,
  type SessionOptions,
  type SignOutOptions,
  type TokenSet,
  type TokensListener,
  type UserListener,
} from "./client";
export { AuthProvider, useAuth, type AuthContextValue, type AuthProviderProps, type AuthState } from "./AuthProvider";
export { RequireAuth, type RequireAuthProps } from "./RequireAuth";
export { decodeTokenPayload, tokenScopes, type TokenPayload } from "./jwt";
export { isDesktopShell } from "./native";
export {
  invoke as invokeNative,
  listen as listenNative,
  NativeCommandError,
  type NativeCommands,
  type NativeEvents,
} from "./native";
export { keepAliveTick, startKeepAlive } from "./keepAlive";
