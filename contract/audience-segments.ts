// Customer segments (audiences built from tag and attribute rules over the
// profiles) and profile tags: the segments, profiles and campaigns pages and
// the simulator. Not the code segments (prefixes of codes) of segments.ts.
import { any, list, num, optional, record, str, type Shape } from "./shape.ts";

export type ConditionOp = "eq" | "ne" | "gt" | "gte" | "lt" | "lte" | "in" | "contains" | "exists";

export type ConditionValue = string | number | boolean | Array<string | number>;

export interface AttrCondition {
  /** Dotted path into the profile's attributes ("lastBasket.itemCount"). */
  path: string;
  op: ConditionOp | (string & {});
  value?: ConditionValue;
}

export interface TagRules {
  all?: string[];
  any?: string[];
  none?: string[];
}

/** Every condition combined with AND; no rule at all = everyone. */
export interface SegmentRules {
  tags?: TagRules;
  attrs?: AttrCondition[];
}

export interface AudienceSegment {
  id: string;
  name: string;
  rules?: SegmentRules;
  /** Absent until materialised. */
  memberCount?: number;
  materializedAt?: number | string;
}

/** POST /quorin/segments and PUT /quorin/segments/{id} */
export interface SegmentWrite {
  name: string;
  rules?: SegmentRules;
}

export interface MaterializeResult {
  count: number;
}

/** POST /quorin/segments/tags/add */
export interface TagAdd {
  profileId: string;
  tag: string;
  source: "manual";
}

// A condition's value is whatever the rule stored; the page prints it as text.
const anyValue = any as Shape<ConditionValue | undefined>;

export const audienceSegment: Shape<AudienceSegment> = record<AudienceSegment>({
  id: str,
  name: str,
  rules: optional(
    record<SegmentRules>({
      tags: optional(
        record<TagRules>({ all: optional(list(str)), any: optional(list(str)), none: optional(list(str)) }),
      ),
      attrs: optional(list(record<AttrCondition>({ path: str, op: str, value: anyValue }))),
    }),
  ),
  memberCount: optional(num),
});
export const audienceSegmentList = list(audienceSegment);
export const materializeResult: Shape<MaterializeResult> = record<MaterializeResult>({ count: num });
export const tagList: Shape<string[]> = list(str);
