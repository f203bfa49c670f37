// Which page each route path shows. Kept apart from the route table (which
// needs the router and React) so the console's entry can read it before any
// library has loaded (see shell/earlyReads.ts).

/** Route path → page module under src/pages/ (without ".tsx"). */
export const PAGES: Record<string, string> = {
  "/dashboard": "dashboard/DashboardPage",
  "/issue": "codes/issue/IssuePage",
  "/binding": "codes/binding/BindingPage",
  "/serialization": "serialization/SerializationPage",
  "/trace": "trace/TracePage",
  "/code-library": "codes/library/CodeLibraryPage",
  "/codes/:token": "codes/library/CodeDetailPage",
  "/campaigns": "campaigns/CampaignsPage",
  "/playbooks": "campaigns/PlaybooksPage",
  "/round-trip": "loyalty/RoundTripPage",
  "/loyalty": "loyalty/LoyaltyPage",
  "/promoters": "loyalty/PromotersPage",
  "/profiles": "cdp/ProfilesPage",
  "/receipts": "cdp/ReceiptsPage",
  "/segments": "cdp/SegmentsPage",
  "/antiforgery": "trace/AntiforgeryPage",
  "/compliance": "compliance/CompliancePage",
  "/devportal": "devportal/DevPortalPage",
  "/integrations": "integrations/IntegrationsPage",
  "/credentials": "integrations/CredentialsPage",
  "/domains": "integrations/DomainsPage",
  "/experiences": "experience/ExperiencesPage",
  "/routing": "experience/RoutingPage",
  "/access-control": "experience/AccessControlPage",
  "/agent": "agent/AgentPage",
  // The administration console keeps its active page in the query (/members?page=roles).
  "/members/*": "enterprise/AdminConsolePage",
};

/** The path a page is shown at: "/" is the dashboard's (the router moves there before it renders). */
export const pagePath = (pathname: string): string => (pathname === "/" ? "/dashboard" : pathname);
