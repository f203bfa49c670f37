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
  const { isLoading, isAuthenticated } = useAuth();
  if (isLoading) {
    return (
      fallback ?? (
        <div className="flex h-screen w-full items-center justify-center">
          <Spinner aria-label="加载中" />
        </div>
      )
    );
  }
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  return <>{children}</>;
}
