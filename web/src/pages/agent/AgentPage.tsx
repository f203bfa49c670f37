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
        // The views are rendered below, outside the tab panel: the panel watches
        // every change inside it for focusable content, which a streamed
        // conversation would make cost a walk of the whole chat per change.
        classNames={{ panel: "hidden" }}
      >
        <Tab key="chat" title="AI 对话" />
        <Tab key="approvals" title="审批队列" />
      </Tabs>
      {/* The chat keeps its connection while the queue is shown. */}
      <div className="min-h-0 flex-1 overflow-auto" hidden={tab !== "chat"}>
        <ChatTab />
      </div>
      {/* Mounted on open, so each visit reads the queue afresh. */}
      {tab === "approvals" ? (
        <div className="min-h-0 flex-1 overflow-auto">
          <ApprovalQueue />
        </div>
      ) : null}
    </div>
  );
}
