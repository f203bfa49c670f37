// Campaigns and playbooks.
//
//   GET    /quorin/campaigns                    campaigns, newest first
//   POST   /quorin/campaigns                    { name, type, reward, rules?, inventoryTotal?, needsApproval }
//   PUT    /quorin/campaigns/{id}               { name, type?, reward, rules } (drafts and paused only)
//   DELETE /quorin/campaigns/{id}               drafts only
//   POST   /quorin/campaigns/{id}/activate      → { pendingApproval }
//   POST   /quorin/campaigns/{id}/approve       needs quorin:campaign:approve; never one's own campaign
//   PUT    /quorin/campaigns/{id}/status        { status: "paused" | "ended" }
//   GET    /quorin/campaigns/{id}/redemptions
//   GET    /quorin/campaigns/playbooks
//   POST   /quorin/campaigns/from-playbook      { playbookId, params } → { id }
import type { Context } from "hono";
import type { ActivateResult, CampaignType, FromPlaybookResult } from "../../../../contract/campaigns.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, int, readJsonObject, str } from "../../http.ts";
import { PLAYBOOKS, publicPlaybook, readParams } from "./playbooks.ts";
import {
  CAMPAIGN_TYPES,
  campaigns,
  findCampaign,
  publicCampaign,
  readReward,
  readRules,
  type CampaignRecord,
} from "./store.ts";

export const CAMPAIGN_WRITE_SCOPES = ["quorin:campaign:create", "quorin:campaign:manage"] as const;
export const CAMPAIGN_MANAGE_SCOPE = "quorin:campaign:manage";
export const CAMPAIGN_APPROVE_SCOPE = "quorin:campaign:approve";

export function register(api: SimApp, ctx: SimContext): void {
  campaigns.register(ctx);
  const state = (c: Context) => campaigns.of(ctx, authOf(c).orgId);
  const write = requireScope(...CAMPAIGN_WRITE_SCOPES);

  api.get("/quorin/campaigns", (c) =>
    c.json(
      state(c)
        .campaigns.filter((x) => x.deletedAt === undefined)
        .sort((a, b) => b.createdAt - a.createdAt)
        .map(publicCampaign),
    ),
  );

  api.get("/quorin/campaigns/playbooks", (c) => c.json(PLAYBOOKS.map(publicPlaybook)));

  const add = (c: Context, fields: Omit<CampaignRecord, "id" | "status" | "createdBy" | "createdAt">) => {
    const record: CampaignRecord = {
      id: ctx.store.nextId("cmp"),
      status: "draft",
      createdBy: authOf(c).userId,
      createdAt: ctx.now(),
      ...fields,
    };
    state(c).campaigns.push(record);
    return record;
  };

  api.post("/quorin/campaigns", write, async (c) => {
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 100 });
    const type = str(body, "type", { required: true, oneOf: CAMPAIGN_TYPES }) as CampaignType;
    const reward = readReward(body.reward, type);
    const rules = readRules(body.rules, ctx, authOf(c).orgId);
    const inventoryTotal = int(body, "inventoryTotal", { min: 1 });
    const needsApproval = bool(body, "needsApproval", false) ?? false;
    const record = add(c, {
      name,
      type,
      reward,
      ...(rules ? { rules } : {}),
      ...(inventoryTotal !== undefined ? { inventoryTotal } : {}),
      needsApproval,
    });
    return c.json(publicCampaign(record), 201);
  });

  api.post("/quorin/campaigns/from-playbook", write, async (c) => {
    const body = await readJsonObject(c);
    const playbookId = str(body, "playbookId", { required: true });
    const pb = PLAYBOOKS.find((p) => p.id === playbookId);
    if (!pb) fail(404, "玩法不存在");
    const draft = pb.build(readParams(pb, body.params));
    // A recipe's output passes the same checks as a hand-made campaign.
    const reward = readReward(draft.reward, draft.type);
    const rules = readRules(draft.rules, ctx, authOf(c).orgId);
    const record = add(c, {
      name: draft.name,
      type: draft.type,
      reward,
      ...(rules ? { rules } : {}),
      ...(draft.inventoryTotal ? { inventoryTotal: draft.inventoryTotal } : {}),
      needsApproval: false,
    });
    return c.json({ id: record.id } satisfies FromPlaybookResult, 201);
  });

  api.put("/quorin/campaigns/:id", write, async (c) => {
    const record = findCampaign(state(c), c.req.param("id"));
    if (record.status !== "draft" && record.status !== "paused") fail(409, "活动已上线或已结束,仅草稿/暂停可改");
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 100 });
    const type = (str(body, "type", { oneOf: CAMPAIGN_TYPES }) as CampaignType | undefined) ?? record.type;
    const reward = readReward(body.reward, type);
    const rules = readRules(body.rules, ctx, authOf(c).orgId);
    Object.assign(record, { name, type, reward });
    if (rules) record.rules = rules;
    else delete record.rules;
    return c.json(publicCampaign(record));
  });

  api.delete("/quorin/campaigns/:id", write, (c) => {
    const record = findCampaign(state(c), c.req.param("id"));
    if (record.status !== "draft") fail(409, "只能删除草稿");
    record.deletedAt = ctx.now();
    return c.body(null, 204);
  });

  api.post("/quorin/campaigns/:id/activate", requireScope(CAMPAIGN_MANAGE_SCOPE), (c) => {
    const record = findCampaign(state(c), c.req.param("id"));
    if (record.status !== "draft" && record.status !== "paused") fail(409, "只有草稿或已暂停的活动可以上线");
    const pendingApproval = !!record.needsApproval && record.approvedBy === undefined;
    record.status = pendingApproval ? "pending_approval" : "active";
    if (pendingApproval) record.submittedBy = authOf(c).userId;
    return c.json({ pendingApproval } satisfies ActivateResult);
  });

  api.post("/quorin/campaigns/:id/approve", requireScope(CAMPAIGN_APPROVE_SCOPE), (c) => {
    const record = findCampaign(state(c), c.req.param("id"));
    if (record.status !== "pending_approval") fail(409, "该活动不在待审批状态");
    const me = authOf(c).userId;
    if (record.createdBy === me || record.submittedBy === me)
      fail(403, "不能审批自己创建或提交的活动,请由其他有审批权限的成员审批");
    record.status = "active";
    record.approvedBy = me;
    return c.json(publicCampaign(record));
  });

  api.put("/quorin/campaigns/:id/status", requireScope(CAMPAIGN_MANAGE_SCOPE), async (c) => {
    const record = findCampaign(state(c), c.req.param("id"));
    const body = await readJsonObject(c);
    const status = str(body, "status", { required: true, oneOf: ["paused", "ended"] });
    if (status === "paused" && record.status !== "active") fail(409, "只有进行中的活动可以暂停");
    if (status === "ended" && !["active", "paused", "pending_approval"].includes(record.status))
      fail(409, "该活动不能结束(草稿请删除,已结束的不可再改)");
    record.status = status;
    return c.json(publicCampaign(record));
  });

  api.get("/quorin/campaigns/:id/redemptions", (c) => {
    const s = state(c);
    const record = findCampaign(s, c.req.param("id"));
    return c.json(
      s.redemptions
        .filter((r) => r.campaignId === record.id)
        .sort((a, b) => b.ts - a.ts)
        .map(({ campaignId: _c, ...r }) => r),
    );
  });
}
