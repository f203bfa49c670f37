import type { ReactNode } from "react";
import { Navigate, useLocation } from "react-router";
import { Spinner } from "@heroui/react";
import { useAuth } from "./AuthProvider";
import { sessionEndNotice } from "./client";

/** What the guard hands the sign-in page: where to come back to, and why the session ended. */
export interface SignInReturn {
  from: string;
  notice: string | null;
}

export interface RequireAuthProps {
  children?: ReactNode;
  /** Shown while the session provider is still loading (default: a centred spinner). */
  fallback?: ReactNode;
}

/**
 * The sign-in guard: spinner while loading, /login when signed out (telling
 * the sign-in page where the user was), else the children.
 */
export function RequireAuth({ children, fallback }: RequireAuthProps) {
  const { isLoading, isAuthenticated, error } = useAuth();
  const location = useLocation();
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
  if (!isAuthenticated) {
    const back: SignInReturn = {
      from: `${location.pathname}${location.search}${location.hash}`,
      notice: sessionEndNotice(),
    };
    return <Navigate to="/login" replace state={back} />;
  }
  return <>{children}</>;
}
