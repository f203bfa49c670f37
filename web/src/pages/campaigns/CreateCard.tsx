import { Button, Input, Select, SelectItem, Switch, Tab, Tabs } from "@heroui/react";
import { Sparkles } from "lucide-react";
import { useState } from "react";
import type { AudienceSegment } from "@/api/audienceSegments";
import type { CampaignType, Playbook, Reward } from "@/api/campaigns";
import { Card } from "@/kit";
import {
  CAMPAIGN_TYPES,
  EMPTY_RULES,
  campaignProblem,
  defaultReward,
  paramsBlocked,
  playbookParams,
  rulesToRequest,
  type RulesForm,
} from "./campaign-logic";
import { RewardEditor } from "./RewardEditor";
import { RulesEditor } from "./RulesEditor";
import type { Banner, useCampaignActions } from "./useCampaigns";

type Actions = ReturnType<typeof useCampaignActions>;

export function TypeSelect({ value, onChange }: { value: string; onChange: (t: CampaignType) => void }) {
  return (
    <Select
      variant="bordered"
      size="sm"
      label="类型"
      selectedKeys={[value]}
      disallowEmptySelection
      onSelectionChange={(keys) => onChange(String(Array.from(keys)[0] ?? value) as CampaignType)}
    >
      {CAMPAIGN_TYPES.map((t) => (
        <SelectItem key={t.key}>{t.label}</SelectItem>
      ))}
    </Select>
  );
}

function ManualForm({ actions, banner, segments }: { actions: Actions; banner: Banner; segments: AudienceSegment[] }) {
  const [name, setName] = useState("双11 满减券");
  const [type, setType] = useState<CampaignType>("coupon");
  const [reward, setReward] = useState<Reward>(() => defaultReward("coupon"));
  const [rules, setRules] = useState<RulesForm>(EMPTY_RULES);
  const [needsApproval, setNeedsApproval] = useState(false);

  const submit = async () => {
    const problem = campaignProblem(reward, rules);
    if (problem) {
      banner.fail(problem);
      return;
    }
    const { rules: r, inventoryTotal } = rulesToRequest(rules);
    const done = await actions.create.perform({
      name: name.trim(),
      type,
      reward,
      rules: r,
      inventoryTotal,
      needsApproval,
    });
    if (done !== undefined) setRules(EMPTY_RULES);
  };

  return (
    <div className="flex flex-col gap-4">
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
      <section aria-label="投放规则(可选)" className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">投放规则(可选)</h3>
        <RulesEditor value={rules} onChange={setRules} segments={segments} withInventory />
      </section>
      <Switch size="sm" isSelected={needsApproval} onValueChange={setNeedsApproval}>
        大奖/大预算(上线需审批)
      </Switch>
      <div>
        <Button color="primary" isDisabled={!name.trim()} isLoading={actions.create.busy} onPress={() => void submit()}>
          创建草稿
        </Button>
      </div>
    </div>
  );
}

function PlaybookForm({ actions, playbooks }: { actions: Actions; playbooks: Playbook[] }) {
  const [id, setId] = useState("");
  const [values, setValues] = useState<Record<string, string>>({});
  const pb = playbooks.find((p) => p.id === id);
  const params = pb?.params ?? [];
  return (
    <div className="flex flex-col gap-3">
      <Select
        variant="bordered"
        size="sm"
        label="选择玩法"
        selectedKeys={id ? [id] : []}
        onSelectionChange={(keys) => {
          setId(String(Array.from(keys)[0] ?? ""));
          setValues({});
        }}
      >
        {playbooks.map((p) => (
          <SelectItem key={p.id}>{p.name}</SelectItem>
        ))}
      </Select>
      {!pb ? (
        <p className="text-xs text-default-500">选一个玩法后填参数(可视化表单,无需手写规则)。</p>
      ) : (
        <>
          {pb.description ? <p className="text-sm text-default-600">{pb.description}</p> : null}
          {params.map((p) => (
            <Input
              variant="bordered"
              key={p.key}
              size="sm"
              label={`${p.label}${p.required ? " *" : ""}`}
              type={p.type === "number" ? "number" : p.type === "date" ? "date" : "text"}
              placeholder={p.type === "string[]" ? "逗号分隔" : undefined}
              value={values[p.key] ?? ""}
              onValueChange={(v) => setValues((s) => ({ ...s, [p.key]: v }))}
            />
          ))}
          <div>
            <Button
              color="primary"
              startContent={<Sparkles size={14} />}
              isDisabled={paramsBlocked(params, values)}
              isLoading={actions.fromPlaybook.busy}
              onPress={() =>
                void actions.fromPlaybook.perform({ playbookId: pb.id, params: playbookParams(params, values) })
              }
            >
              从玩法库建活动
            </Button>
          </div>
        </>
      )}
    </div>
  );
}

export function CreateCard(props: {
  actions: Actions;
  banner: Banner;
  segments: AudienceSegment[];
  playbooks: Playbook[];
}) {
  return (
    <Card title="新建活动" accent>
      <Tabs aria-label="新建方式" size="sm">
        <Tab key="manual" title="手动创建">
          <ManualForm actions={props.actions} banner={props.banner} segments={props.segments} />
        </Tab>
        <Tab key="playbook" title="玩法库">
          <PlaybookForm actions={props.actions} playbooks={props.playbooks} />
        </Tab>
      </Tabs>
    </Card>
  );
}
