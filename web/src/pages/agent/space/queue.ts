// The offline queue of one conversation: messages typed while the gateway is
// not open, sent later in order with their original idempotency key (so a
// retry cannot duplicate a message); five failed attempts move one to the
// dead letters.
export interface QueuedMessage {
  id: string;
  sessionKey: string;
  message: string;
  idempotencyKey: string;
  queuedAt: number;
  attempts: number;
  lastErrorAt?: number;
  lastErrorMessage?: string;
}

export const QUEUE_LIMIT = 50;
export const MAX_ATTEMPTS = 5;
/** Wait after the last error, by attempts made so far (1, 2, 3, 4, 5 and more). */
export const RETRY_DELAYS_MS = [1000, 2000, 5000, 15000, 30000] as const;
export const FLUSH_INTERVAL_MS = 3000;

const rand4 = () => Math.random().toString(36).slice(2, 6).padEnd(4, "0");

export function newQueued(sessionKey: string, message: string, idempotencyKey: string, now: number): QueuedMessage {
  return { id: `q_${now}_${rand4()}`, sessionKey, message, idempotencyKey, queuedAt: now, attempts: 0 };
}

/** The queue with the message added, or null when it is full. */
export function enqueue(queue: readonly QueuedMessage[], item: QueuedMessage): QueuedMessage[] | null {
  return queue.length >= QUEUE_LIMIT ? null : [...queue, item];
}

export function isDue(item: QueuedMessage, now: number): boolean {
  if (item.attempts === 0 || item.lastErrorAt === undefined) return true;
  const wait = RETRY_DELAYS_MS[Math.min(item.attempts, RETRY_DELAYS_MS.length) - 1]!;
  return now - item.lastErrorAt >= wait;
}

export interface FlushResult {
  queue: QueuedMessage[];
  dead: QueuedMessage[];
  sent: QueuedMessage[];
}

/** One flush pass: due messages are sent in queue order; failures count an attempt. */
export async function flushQueue(
  queue: readonly QueuedMessage[],
  dead: readonly QueuedMessage[],
  send: (item: QueuedMessage) => Promise<unknown>,
  now: () => number,
): Promise<FlushResult> {
  const left: QueuedMessage[] = [];
  const newDead = [...dead];
  const sent: QueuedMessage[] = [];
  for (const item of queue) {
    if (!isDue(item, now())) {
      left.push(item);
      continue;
    }
    try {
      await send(item);
      sent.push(item);
    } catch (e) {
      const failed: QueuedMessage = {
        ...item,
        attempts: item.attempts + 1,
        lastErrorAt: now(),
        lastErrorMessage: (e instanceof Error ? e.message : String(e)).slice(0, 240),
      };
      if (failed.attempts >= MAX_ATTEMPTS) newDead.push(failed);
      else left.push(failed);
    }
  }
  return { queue: left, dead: newDead, sent };
}

/** A dead letter back into the queue with its attempts reset, or null while the queue is full. */
export function retryDead(
  queue: readonly QueuedMessage[],
  dead: readonly QueuedMessage[],
  id: string,
): { queue: QueuedMessage[]; dead: QueuedMessage[] } | null {
  const item = dead.find((d) => d.id === id);
  if (!item) return null;
  const back: QueuedMessage = { ...item, attempts: 0 };
  delete back.lastErrorAt;
  delete back.lastErrorMessage;
  const next = enqueue(queue, back);
  return next ? { queue: next, dead: dead.filter((d) => d.id !== id) } : null;
}
