// The slash commands of the active agent: the built-ins and what the
// runtime's `commands.list` reports (reloaded when the gateway opens or the
// agent changes; a failure keeps the built-ins).
import { useEffect, useState } from "react";
import type { GatewayClient } from "../gateway/client";
import { BUILTIN_COMMANDS, mergeCommands, reportedCommands, type SlashCommand } from "./commands";

export function useCommands(client: GatewayClient | null, agentId: string | null): readonly SlashCommand[] {
  const [commands, setCommands] = useState<readonly SlashCommand[]>(BUILTIN_COMMANDS);
  useEffect(() => {
    if (!client || !agentId) return;
    let live = true;
    const load = () =>
      client
        .call("commands.list", { agentId, includeArgs: true, scope: "text" })
        .then((r) => live && setCommands(mergeCommands(reportedCommands(r))))
        .catch(() => undefined);
    const off = client.onConnect(() => void load());
    return () => {
      live = false;
      off();
    };
  }, [client, agentId]);
  return commands;
}
