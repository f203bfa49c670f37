// Queries and actions of the segments page; every action reports to the page's one banner.
import { useQuery } from "@tanstack/react-query";
import {
  audienceSegmentKeys,
  audienceSegmentQueries,
  createAudienceSegment,
  deleteAudienceSegment,
  materializeSegment,
  updateAudienceSegment,
  type AudienceSegment,
  type SegmentWrite,
} from "@/api/audienceSegments";
import { useAction, useAlertPair } from "@/kit";

export function useSegmentList() {
  return useQuery(audienceSegmentQueries.list());
}

export function useSegmentActions(banner: ReturnType<typeof useAlertPair>, done: { created(): void; saved(): void }) {
  const invalidates = [audienceSegmentKeys.all];
  const create = useAction({
    run: (body: SegmentWrite) => createAudienceSegment(body),
    invalidates,
    alerts: banner,
    success: "分群已创建,点「物化」算命中数。",
    onSuccess: done.created,
  });
  const materialize = useAction({
    run: (s: AudienceSegment) => materializeSegment(s.id),
    invalidates,
    alerts: banner,
    success: (r, s) => `已物化「${s.name}」:命中 ${r.count} 人。`,
  });
  // A saved rule change makes the old count meaningless: it is counted again at once.
  const save = useAction({
    run: async ({ id, body }: { id: string; body: SegmentWrite }) => {
      await updateAudienceSegment(id, body);
      return materializeSegment(id);
    },
    invalidates,
    invalidateOnFailure: true,
    alerts: banner,
    success: "已保存并重物化。",
    onSuccess: done.saved,
  });
  const remove = useAction({
    run: (s: AudienceSegment) => deleteAudienceSegment(s.id),
    invalidates,
    alerts: banner,
    success: (_r, s) => `已删除「${s.name}」。`,
  });
  return { create, materialize, save, remove };
}
