// The slash commands of the active agent: the built-ins and what the
// runtime's `commands.list` reports (asked again each time the gateway
// opens; a failure keeps the built-ins).
import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import type { GatewayClient } from "../gateway/client";
import { gatewayKeys, useGatewayRead } from "../gateway/gatewayQuery";
import { BUILTIN_COMMANDS, mergeCommands, reportedCommands, type SlashCommand } from "./commands";

const reported = (answer: unknown) => mergeCommands(reportedCommands(answer));

export function useCommands(client: GatewayClient | null, agentId: string | null): readonly SlashCommand[] {
  const queryClient = useQueryClient();
  const commands = useGatewayRead(
    client,
    "commands.list",
    { agentId, includeArgs: true, scope: "text" },
    { select: reported, enabled: agentId !== null },
  );
  // Asked again when the gateway opens later; the read above covers an already open one.
  useEffect(() => {
    if (!client) return;
    let subscribing = true;
    const off = client.onConnect(() => {
      if (!subscribing) void queryClient.invalidateQueries({ queryKey: gatewayKeys.method(client, "commands.list") });
    });
    subscribing = false;
    return off;
  }, [client, queryClient]);
  return commands.data ?? BUILTIN_COMMANDS;
}
