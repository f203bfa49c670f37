import { Tab, Tabs } from "@heroui/react";
import { ApprovalQueue } from "./ApprovalQueue";
import { ChatTab } from "./ChatTab";

/** The operations assistant: the chat with the agent runtime, and the approval queue of its writes. */
export default function AgentPage() {
  return (
    <div className="flex h-[calc(100vh-3rem)] flex-col">
      <Tabs
        aria-label="运营助手"
        variant="underlined"
        color="primary"
        classNames={{ panel: "flex-1 min-h-0 overflow-auto" }}
        destroyInactiveTabPanel={false}
      >
        <Tab key="chat" title="AI 对话">
          <ChatTab />
        </Tab>
        <Tab key="approvals" title="审批队列">
          <ApprovalQueue />
        </Tab>
      </Tabs>
    </div>
  );
}
