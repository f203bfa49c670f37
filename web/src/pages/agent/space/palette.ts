// The command palette's entries: the views, a new conversation, the latest
// conversations and every slash command.
import type { SlashCommand } from "./commands";
import type { PaletteItem } from "./CommandPalette";

export interface PaletteSources {
  views: readonly { id: string; label: string }[];
  sessions: readonly { key: string; title: string }[];
  commands: readonly SlashCommand[];
  openView: (id: string) => void;
  openSession: (key: string) => void;
  /** Null without an agent. */
  newConversation: (() => void) | null;
  /** Runs a command, or puts it into the input when it needs arguments. */
  runCommand: (name: string, needsArgs: boolean) => void;
}

export function paletteItems(s: PaletteSources): PaletteItem[] {
  return [
    ...s.views.map((v) => ({ id: `view:${v.id}`, group: "视图", label: v.label, run: () => s.openView(v.id) })),
    ...(s.newConversation ? [{ id: "new", group: "会话", label: "新对话", run: s.newConversation }] : []),
    ...s.sessions.map((x) => ({
      id: `session:${x.key}`,
      group: "会话",
      label: x.title,
      hint: x.key,
      run: () => s.openSession(x.key),
    })),
    ...s.commands.map((c) => ({
      id: `command:${c.name}`,
      group: "命令",
      label: c.name,
      hint: c.description,
      run: () => s.runCommand(c.name, !!c.args?.startsWith("<")),
    })),
  ];
}
