// Queries and saves of the notification preferences page.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { SavePreferencesRequest, SaveQuietHoursRequest } from "@contract/admin/notification-preferences.ts";
import { notificationKeys, saveNotificationPreferences, saveQuietHours, settingsQueries } from "../../../api/admin";
import { useAction, useAlertPair } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

export function useNotificationData(eid: string) {
  const { api } = useAdminPage();
  const catalog = useQuery(settingsQueries.notificationCatalog(api, eid));
  const preferences = useQuery(settingsQueries.notificationPreferences(api, eid));
  const quiet = useQuery(settingsQueries.quietHours(api, eid));
  return { catalog, preferences, quiet };
}

export function useNotificationSaves(eid: string) {
  const { api } = useAdminPage();
  const client = useQueryClient();
  // One banner for the save, whichever of its two writes fails.
  const alerts = useAlertPair();
  // The stored switches are read again before the pending ones are dropped,
  // so a switch never shows its old value in between.
  const preferences = useAction({
    run: async (body: SavePreferencesRequest) => {
      await saveNotificationPreferences(api, body);
      await client.invalidateQueries({ queryKey: notificationKeys.preferences(eid) });
      return true as const;
    },
    alerts,
  });
  const quiet = useAction({
    run: async (body: SaveQuietHoursRequest) => {
      await saveQuietHours(api, body);
      await client.invalidateQueries({ queryKey: notificationKeys.quiet(eid) });
      return true as const;
    },
    alerts,
  });
  return { preferences, quiet, alerts };
}
