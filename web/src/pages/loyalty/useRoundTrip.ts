// Queries and actions of the repurchase codes page. Outcomes go to the page's
// alert pair, except an issue's success, which the issue card shows.
import { useQuery } from "@tanstack/react-query";
import {
  issueRoundTrip,
  roundTripKeys,
  roundTripQueries,
  voidRoundTrip,
  type RoundTripCode,
  type RoundTripIssueRequest,
} from "@/api/loyalty";
import { useAction, useAlertPair, type MessageGroup } from "@/kit";

export type Outcome = ReturnType<typeof useAlertPair>;

/** The list, unfiltered for "" or for one profile. */
export function useRoundTripList(profileId: string) {
  return useQuery(roundTripQueries.list(profileId));
}

export function useIssue(page: Outcome, card: Outcome, group?: MessageGroup) {
  return useAction({
    group,
    run: (req: RoundTripIssueRequest) => issueRoundTrip(req),
    invalidates: [roundTripKeys.all],
    silent: true,
    onSuccess: (r) => {
      page.clear();
      card.report(`已签发 ${r.code}${r.pushedToStore ? "(已推店)" : ""}`);
    },
    onError: (e) => {
      card.clear();
      page.fail(e);
    },
  });
}

export function useVoidCode(page: Outcome, group?: MessageGroup) {
  return useAction({
    group,
    run: (row: RoundTripCode) => voidRoundTrip(row.id),
    invalidates: [roundTripKeys.all],
    silent: true,
    onSuccess: (_r, row) => page.report(`已作废 ${row.code}`),
    onError: (e) => page.fail(e),
  });
}
