import { Bot, LayoutDashboard, Megaphone, QrCode, Settings, UsersRound, WandSparkles } from "lucide-react";
import type { NavGroup } from "./types";

const CODE_READ = "quorin:code:read";
const OPEN_PLATFORM = "quorin:openplatform:manage";

/** The rail, in rail order. Labels are keys of the `nav` namespace. */
export const NAV_GROUPS: NavGroup[] = [
  {
    id: "dashboard",
    labelKey: "groups.dashboard",
    icon: LayoutDashboard,
    requiredScopes: [CODE_READ],
    children: [{ path: "/dashboard", labelKey: "items.dashboard" }],
  },
  {
    id: "code",
    labelKey: "groups.code",
    icon: QrCode,
    requiredScopes: [CODE_READ, "quorin:code:create"],
    children: [
      { path: "/issue", labelKey: "items.issue" },
      { path: "/code-library", labelKey: "items.codeLibrary", requiredScopes: [CODE_READ] },
      { path: "/binding", labelKey: "items.binding" },
      { path: "/serialization", labelKey: "items.serialization" },
      { path: "/trace", labelKey: "items.trace" },
      { path: "/antiforgery", labelKey: "items.antiforgery", requiredScopes: [CODE_READ] },
    ],
  },
  {
    id: "cdp",
    labelKey: "groups.cdp",
    icon: UsersRound,
    requiredScopes: ["quorin:profile:read"],
    children: [
      { path: "/profiles", labelKey: "items.profiles" },
      { path: "/segments", labelKey: "items.segments" },
      { path: "/receipts", labelKey: "items.receipts" },
    ],
  },
  {
    id: "campaign",
    labelKey: "groups.campaign",
    icon: Megaphone,
    requiredScopes: ["quorin:campaign:read"],
    children: [
      { path: "/campaigns", labelKey: "items.campaigns" },
      { path: "/playbooks", labelKey: "items.playbooks" },
      { path: "/round-trip", labelKey: "items.roundTrip" },
      { path: "/loyalty", labelKey: "items.loyalty" },
      { path: "/promoters", labelKey: "items.promoters" },
    ],
  },
  {
    id: "experience",
    labelKey: "groups.experience",
    icon: WandSparkles,
    children: [
      { path: "/experiences", labelKey: "items.experiences", requiredScopes: ["quorin:experience:read"] },
      { path: "/routing", labelKey: "items.routing", requiredScopes: ["quorin:routing:read"] },
      { path: "/access-control", labelKey: "items.accessControl", requiredScopes: ["quorin:accesscontrol:read"] },
    ],
  },
  {
    id: "agent",
    labelKey: "groups.agent",
    icon: Bot,
    requiredScopes: ["quorin:agent:act"],
    railPlacement: "bottom",
    children: [{ path: "/agent", labelKey: "items.agent" }],
  },
  {
    id: "settings",
    labelKey: "groups.settings",
    icon: Settings,
    railPlacement: "bottom",
    children: [
      { kind: "divider", labelKey: "sections.openPlatform", requiredScopes: [OPEN_PLATFORM] },
      { path: "/devportal", labelKey: "items.devportal", requiredScopes: [OPEN_PLATFORM] },
      { path: "/integrations", labelKey: "items.integrations", requiredScopes: [OPEN_PLATFORM] },
      { path: "/credentials", labelKey: "items.credentials", requiredScopes: [OPEN_PLATFORM] },
      { kind: "divider", labelKey: "sections.domainsEnterprise" },
      { path: "/domains", labelKey: "items.domains", requiredScopes: ["quorin:domain:manage"] },
      { path: "/members", labelKey: "items.members" },
      { kind: "divider", labelKey: "sections.compliance", requiredScopes: [CODE_READ] },
      { path: "/compliance", labelKey: "items.compliance", requiredScopes: [CODE_READ] },
    ],
  },
];
