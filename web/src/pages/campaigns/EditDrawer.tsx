import { Button, Drawer, DrawerBody, DrawerContent, DrawerFooter, DrawerHeader, Input } from "@heroui/react";
import { useState } from "react";
import type { AudienceSegment } from "@/api/audienceSegments";
import type { Campaign, CampaignType, Reward } from "@/api/campaigns";
import { campaignProblem, defaultReward, rulesFromCampaign, rulesToRequest, type RulesForm } from "./campaign-logic";
import { TypeSelect } from "./CreateCard";
import { RewardEditor } from "./RewardEditor";
import { RulesEditor } from "./RulesEditor";
import type { Banner, useCampaignActions } from "./useCampaigns";

type Actions = ReturnType<typeof useCampaignActions>;

const known = (t: string): t is CampaignType => ["coupon", "lottery", "cashback", "gift"].includes(t);

function rewardOf(c: Campaign): Reward {
  const type = known(c.type) ? c.type : "coupon";
  const r = c.reward as Reward | undefined;
  return r && r.kind === type ? structuredClone(r) : defaultReward(type);
}

/** The form is seeded from the campaign when the drawer opens; a changed type sends its own reward. */
function EditForm({
  campaign,
  actions,
  banner,
  segments,
  onClose,
}: {
  campaign: Campaign;
  actions: Actions;
  banner: Banner;
  segments: AudienceSegment[];
  onClose: () => void;
}) {
  const [name, setName] = useState(campaign.name);
  const [type, setType] = useState<CampaignType>(known(campaign.type) ? campaign.type : "coupon");
  const [reward, setReward] = useState<Reward>(() => rewardOf(campaign));
  const [rules, setRules] = useState<RulesForm>(() => rulesFromCampaign(campaign));
  const save = async () => {
    const problem = campaignProblem(reward, rules);
    if (problem) {
      banner.fail(problem);
      return;
    }
    // The type travels with the reward, so the platform never keeps a reward of another type.
    await actions.edit.perform({
      id: campaign.id,
      body: { name: name.trim(), type, reward, rules: rulesToRequest(rules).rules },
    });
  };
  return (
    <>
      <DrawerHeader className="flex flex-col gap-1">
        <span>编辑活动</span>
        <span className="text-xs font-normal text-default-500">草稿/暂停可改;上线后冻结(后端拒)。</span>
      </DrawerHeader>
      <DrawerBody className="flex flex-col gap-4">
        <Input variant="bordered" size="sm" label="名称" value={name} onValueChange={setName} />
        <TypeSelect
          value={type}
          onChange={(t) => {
            setType(t);
            setReward(defaultReward(t));
          }}
        />
        <section aria-label="奖励设置" className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">奖励设置</h3>
          <RewardEditor reward={reward} onChange={setReward} />
        </section>
        <section aria-label="投放规则" className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">投放规则</h3>
          <RulesEditor value={rules} onChange={setRules} segments={segments} />
        </section>
      </DrawerBody>
      <DrawerFooter>
        <Button variant="light" onPress={onClose}>
          取消
        </Button>
        <Button color="primary" isDisabled={!name.trim()} isLoading={actions.edit.busy} onPress={() => void save()}>
          保存
        </Button>
      </DrawerFooter>
    </>
  );
}

export function EditDrawer(props: {
  campaign: Campaign | null;
  actions: Actions;
  banner: Banner;
  segments: AudienceSegment[];
  onClose: () => void;
}) {
  return (
    <Drawer isOpen={props.campaign !== null} onClose={props.onClose} placement="right" size="md">
      <DrawerContent>
        {props.campaign ? (
          <EditForm
            key={props.campaign.id}
            campaign={props.campaign}
            actions={props.actions}
            banner={props.banner}
            segments={props.segments}
            onClose={props.onClose}
          />
        ) : null}
      </DrawerContent>
    </Drawer>
  );
}
