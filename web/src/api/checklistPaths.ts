// The checklist's list paths, apart from its queries: a signed-in start on the
// dashboard asks for them before any library has loaded.
export const checklistPaths = {
  experiences: "/quorin/experiences",
  campaigns: "/quorin/campaigns",
  credentials: "/quorin/credentials",
} as const;
