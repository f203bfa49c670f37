// Queries and actions of the profile centre. The opened profile's four reads
// run in parallel, each under the profile's own key.
import { useQuery } from "@tanstack/react-query";
import {
  addProfileTag,
  audienceSegmentKeys,
  audienceSegmentQueries,
  refreshRfm,
  removeProfileTag,
} from "@/api/audienceSegments";
import { addIntent, profileKeys, profileQueries, unmergeProfile, verifyQuality, type IntentKind } from "@/api/profiles";
import { useAction, useAlertPair } from "@/kit";

export function useProfileList() {
  return useQuery(profileQueries.list());
}

export function useProfileDetail(id: string) {
  return {
    profile: useQuery(profileQueries.detail(id)),
    intents: useQuery(profileQueries.intents(id)),
    tags: useQuery(audienceSegmentQueries.tags(id)),
    merges: useQuery(profileQueries.merges(id)),
  };
}

export function useProfileActions(id: string, banner: ReturnType<typeof useAlertPair>) {
  const tags = [audienceSegmentKeys.tags(id)];
  return {
    addTag: useAction({
      run: (tag: string) => addProfileTag(id, tag),
      invalidates: tags,
      alerts: banner,
      success: "已打标。",
    }),
    removeTag: useAction({ run: (tag: string) => removeProfileTag(id, tag), invalidates: tags, alerts: banner }),
    refreshRfm: useAction({
      run: () => refreshRfm(id),
      invalidates: tags,
      alerts: banner,
      success: "RFM 已刷新。",
    }),
    addIntent: useAction({
      run: ({ kind, value }: { kind: IntentKind; value: string }) => addIntent(id, kind, value),
      invalidates: [profileKeys.intents(id)],
      alerts: banner,
      success: "已添加弱意图。",
    }),
    verify: useAction({
      run: () => verifyQuality(id),
      invalidates: [profileKeys.detail(id)],
      alerts: banner,
      success: "数据质量已重新校验。",
    }),
    unmerge: useAction({
      run: (childId: string) => unmergeProfile(childId),
      invalidates: [profileKeys.merges(id), profileKeys.list(), profileKeys.detail(id)],
      alerts: banner,
      success: "已拆分,子画像恢复为独立主画像。",
    }),
  };
}
