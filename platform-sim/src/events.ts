// In-process fan-out of stream messages to a member's open event streams.
export interface StreamMessage {
  kind: string;
  payload: unknown;
}

type Listener = (msg: StreamMessage) => void;

export class EventBus {
  private listeners = new Map<string, Set<Listener>>();

  private static key(userId: string, orgId: string) {
    return `${userId}\u0000${orgId}`;
  }

  subscribe(userId: string, orgId: string, listener: Listener): () => void {
    const key = EventBus.key(userId, orgId);
    let set = this.listeners.get(key);
    if (!set) this.listeners.set(key, (set = new Set()));
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(key);
    };
  }

  publish(userId: string, orgId: string, msg: StreamMessage): number {
    const set = this.listeners.get(EventBus.key(userId, orgId));
    if (!set) return 0;
    for (const l of [...set]) {
      try {
        l(msg);
      } catch {
        // A broken stream must not stop delivery to the others.
      }
    }
    return set.size;
  }

  subscriberCount(userId: string, orgId: string): number {
    return this.listeners.get(EventBus.key(userId, orgId))?.size ?? 0;
  }
}
