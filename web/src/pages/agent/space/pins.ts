// Pinned messages of a conversation (window session storage): the ids, in
// the order they were pinned.
import type { ChatMessage } from "./messages";
import type { SpaceStorage } from "./storage";

export const pinsKey = (storage: SpaceStorage, sessionKey: string) => storage.key("pinned", sessionKey);

export function readPins(storage: SpaceStorage, sessionKey: string): string[] {
  return storage.readJson<string[]>(pinsKey(storage, sessionKey), []).filter((x) => typeof x === "string");
}

/** The list with the id added, or removed when it was there. */
export function togglePin(pins: readonly string[], id: string): string[] {
  return pins.includes(id) ? pins.filter((p) => p !== id) : [...pins, id];
}

/** The pinned messages present in the list, in pin order. */
export function pinnedMessages(list: readonly ChatMessage[], pins: readonly string[]): ChatMessage[] {
  const byId = new Map(list.map((m) => [m.id, m]));
  return pins.flatMap((id) => {
    const m = byId.get(id);
    return m ? [m] : [];
  });
}
