import { Tab, Tabs } from "@heroui/react";
import { useState } from "react";
import { ApprovalQueue } from "./ApprovalQueue";
import { ChatTab } from "./ChatTab";

/** The operations assistant: the chat with the agent runtime, and the approval queue of its writes. */
export default function AgentPage() {
  const [tab, setTab] = useState("chat");
  return (
    <div className="flex h-[calc(100vh-3rem)] flex-col">
      <Tabs
        aria-label="运营助手"
        variant="underlined"
        color="primary"
        selectedKey={tab}
        onSelectionChange={(k) => setTab(String(k))}
        classNames={{ panel: "flex-1 min-h-0 overflow-auto" }}
        // The chat keeps its connection while the queue is shown.
        destroyInactiveTabPanel={false}
      >
        <Tab key="chat" title="AI 对话">
          <ChatTab />
        </Tab>
        <Tab key="approvals" title="审批队列">
          {/* Mounted on open, so each visit reads the queue afresh. */}
          {tab === "approvals" ? <ApprovalQueue /> : null}
        </Tab>
      </Tabs>
    </div>
  );
}
