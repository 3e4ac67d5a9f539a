import { DIAGNOSTIC_CODES, DiagramAbortError, DiagramLimitError } from './errors';
import { underlyingCompletion } from './guards';

export interface QueueAnswer<T> {
  value: T;
  /** From scheduling to the moment the operation was started. */
  queueTimeMs: number;
}

interface QueueEntry {
  operation: () => Promise<unknown>;
  resolve: (answer: QueueAnswer<unknown>) => void;
  reject: (failure: unknown) => void;
  signal?: AbortSignal;
  enqueuedAt: number;
}

/**
 * How long a language's queue keeps waiting, after a render's caller has been answered
 * (typically with a timeout), for the work behind it to settle. Work that never settles
 * would otherwise block its language for good; past this grace the queue moves on.
 */
export const DEFAULT_STALE_WORK_GRACE_MS = 30000;

export interface RenderSchedulerOptions {
  staleWorkGraceMs?: number;
}

/**
 * Per-language FIFO: one render of a language reaches its engine at a time, in arrival
 * order, and the next starts only once the previous work has really finished.
 */
export class RenderScheduler {
  readonly maxDepth: number;
  readonly staleWorkGraceMs: number;
  private readonly queues = new Map<string, QueueEntry[]>();
  private readonly active = new Set<string>();
  private readonly draining = new Map<string, Promise<void>>();

  constructor(maxDepth: number, options: RenderSchedulerOptions = {}) {
    this.maxDepth = maxDepth;
    this.staleWorkGraceMs = options.staleWorkGraceMs ?? DEFAULT_STALE_WORK_GRACE_MS;
  }

  schedule<T>(
    language: string,
    operation: () => Promise<T>,
    signal?: AbortSignal,
  ): Promise<QueueAnswer<T>> {
    if (signal?.aborted) return Promise.reject(new DiagramAbortError(language));
    const list = this.queues.get(language) ?? [];
    if (list.length >= this.maxDepth) {
      return Promise.reject(
        new DiagramLimitError(
          language,
          DIAGNOSTIC_CODES.QUEUE_FULL,
          `Render queue limit of ${this.maxDepth} reached.`,
        ),
      );
    }
    this.queues.set(language, list);
    const answer = new Promise<QueueAnswer<T>>((resolve, reject) => {
      list.push({
        operation,
        resolve: resolve as (answer: QueueAnswer<unknown>) => void,
        reject,
        signal,
        enqueuedAt: performance.now(),
      });
    });
    this.startDrain(language);
    return answer;
  }

  /** Rejects every waiting entry; running operations are left alone. */
  clear(error: unknown): void {
    for (const list of this.queues.values()) {
      for (const entry of list.splice(0)) entry.reject(error);
    }
    this.queues.clear();
  }

  /** clear, then wait for the running drain loops to end. */
  async dispose(error: unknown): Promise<void> {
    this.clear(error);
    await Promise.allSettled([...this.draining.values()]);
  }

  /** Number of renders of the language waiting (the running one excluded). */
  waiting(language: string): number {
    return this.queues.get(language)?.length ?? 0;
  }

  private startDrain(language: string): void {
    if (this.draining.has(language)) return;
    const loop = this.drain(language);
    this.draining.set(language, loop);
    const finish = (): void => this.finishDrain(language, loop);
    loop.then(finish, finish);
  }

  private finishDrain(language: string, loop: Promise<void>): void {
    if (this.draining.get(language) !== loop) return;
    this.draining.delete(language);
    // Entries may have arrived after the loop found its list empty.
    if (this.waiting(language) > 0) this.startDrain(language);
  }

  private async drain(language: string): Promise<void> {
    if (this.active.has(language)) return;
    this.active.add(language);
    const list = this.queues.get(language) ?? [];
    try {
      for (let entry = list.shift(); entry; entry = list.shift()) {
        if (entry.signal?.aborted) {
          entry.reject(new DiagramAbortError(language));
          continue;
        }
        const { completion } = await this.run(entry);
        if (completion) await this.waitForWork(completion);
      }
    } finally {
      this.active.delete(language);
      if (list.length === 0 && this.queues.get(language) === list) this.queues.delete(language);
    }
  }

  /**
   * Runs one entry and settles it; hands back the completion of the work behind it, if
   * known, wrapped so that returning it does not wait for it.
   */
  private async run(entry: QueueEntry): Promise<{ completion?: Promise<void> }> {
    const start = performance.now();
    let completion: Promise<void> | undefined;
    try {
      const pending = entry.operation();
      completion = pending instanceof Promise ? underlyingCompletion(pending) : undefined;
      const value = await pending;
      entry.resolve({ value, queueTimeMs: start - entry.enqueuedAt });
    } catch (failure: unknown) {
      entry.reject(failure);
    }
    return { completion };
  }

  private waitForWork(completion: Promise<void>): Promise<void> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const grace = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, this.staleWorkGraceMs);
    });
    return Promise.race([completion, grace]).finally(() => clearTimeout(timer));
  }
}
