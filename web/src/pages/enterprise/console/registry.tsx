// The page registry: page key → page component, each its own chunk. A page
// lands by adding its line here; a key without one shows "under construction".
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { PageKey } from "./navigation";

export const PAGE_REGISTRY: Partial<Record<PageKey, LazyExoticComponent<ComponentType>>> = {
  overview: lazy(() => import("../overview/OverviewPage")),
  members: lazy(() => import("../members/MembersPage")),
  roles: lazy(() => import("../roles/RolesPage")),
  // Departments, sub-administrators and data permissions.
  departments: lazy(() => import("../departments/DepartmentsPage")),
  "sub-admins": lazy(() => import("../sub-admins/SubAdminsPage")),
  "shop-binding": lazy(() => import("../shop-binding/ShopBindingPage")),
  "permission-explorer": lazy(() => import("../permission-explorer/PermissionExplorerPage")),
  requests: lazy(() => import("../requests/RequestsPage")),
  // Configuration and audit pages.
  sso: lazy(() => import("../sso/SsoPage")),
  integrations: lazy(() => import("../integrations/IntegrationsPage")),
  "audit-log": lazy(() => import("../audit-log/AuditLogPage")),
  notifications: lazy(() => import("../notifications/NotificationsPage")),
  "cloud-credentials": lazy(() => import("../cloud-credentials/CloudCredentialsPage")),
  "cloud-accounts": lazy(() => import("../cloud-accounts/CloudAccountsPage")),
};
