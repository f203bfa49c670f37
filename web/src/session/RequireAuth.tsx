import type { ReactNode } from "react";
import { Navigate } from "react-router";
import { Spinner } from "@heroui/react";
import { useAuth } from "./AuthProvider";

export interface RequireAuthProps {
  children?: ReactNode;
  /** Shown while the session provider is still loading (default: a centred spinner). */
  fallback?: ReactNode;
}

/** The sign-in guard: spinner while loading, /login when signed out, else the children. */
export function RequireAuth({ children, fallback }: RequireAuthProps) {
  const { isLoading, isAuthenticated, error } = useAuth();
  if (isLoading) {
    return (
      fallback ?? (
        <div className="flex h-screen w-full flex-col items-center justify-center gap-3">
          <Spinner aria-label="加载中" />
          {/* The session could not be read yet (it is retried): say why we wait. */}
          {error ? (
            <p role="alert" className="max-w-[480px] text-center text-sm text-default-600">
              {error}
            </p>
          ) : null}
        </div>
      )
    );
  }
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  return <>{children}</>;
}
