// The unified audit trail: entries from the enterprise, support and identity
// sources, newest first.
import { any, either, list, num, optional, record, str, type Shape } from "../shape.ts";

/** GET /audit-logs/unified */
export interface AuditEntryReply {
  id: string;
  source: string;
  occurredAt?: string;
  actorEmail?: string | null;
  actorUserId?: string | null;
  action?: string;
  resourceType?: string;
  resourceId?: string | null;
  ipAddress?: string | null;
  before?: Record<string, unknown> | null;
  after?: Record<string, unknown> | null;
}

export type AuditPageReply = AuditEntryReply[] | { data?: AuditEntryReply[]; rows?: AuditEntryReply[]; total?: number };

const entry: Shape<AuditEntryReply> = record<AuditEntryReply>({
  id: str,
  source: str,
  occurredAt: optional(str),
  actorEmail: optional(str),
  actorUserId: optional(str),
  action: optional(str),
  resourceType: optional(str),
  resourceId: optional(str),
  ipAddress: optional(str),
  before: any as Shape<Record<string, unknown> | null>,
  after: any as Shape<Record<string, unknown> | null>,
});

export const auditPageReply: Shape<AuditPageReply> = either(
  list(entry),
  record<{ data?: AuditEntryReply[]; rows?: AuditEntryReply[]; total?: number }>({
    data: optional(list(entry)),
    rows: optional(list(entry)),
    total: optional(num),
  }),
);
