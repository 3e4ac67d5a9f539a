import {
  DiagramAbortError,
  DiagramDisposedError,
  DiagramError,
  DiagramInitializeTimeoutError,
  DiagramLimitError,
  DiagramTimeoutError,
  DIAGNOSTIC_CODES,
  failureEventCode,
} from './errors';
import { MAX_TIMEOUT_MS, withAbort, withDeadline } from './guards';
import { RenderCache } from './renderCache';
import { RenderScheduler } from './renderScheduler';
import type {
  DiagramCoreEvent,
  DiagramCoreEventListener,
  DiagramCoreLimits,
  DiagramCoreOptions,
  DiagramRenderer,
  DiagramRendererFactory,
  RenderOptions,
  RenderResult,
  ResolvedTheme,
} from './types';
import { countLines, utf8ByteLength } from './utf8';

export const DEFAULT_LIMITS: Readonly<DiagramCoreLimits> = {
  maxSourceBytes: 524288,
  maxSourceLines: 20000,
  maxQueueDepth: 16,
  cacheEntries: 32,
  cacheBytes: 4194304,
  initializeTimeoutMs: 60000,
};

export interface DiagramCoreConstructorOptions extends DiagramCoreOptions {
  /** Queue grace for work that outlives its caller; see RenderScheduler. */
  staleWorkGraceMs?: number;
}

function mergeLimits(given: Partial<DiagramCoreLimits> | undefined): DiagramCoreLimits {
  const merged: Record<string, unknown> = { ...DEFAULT_LIMITS };
  for (const [key, value] of Object.entries(given ?? {})) {
    if (value !== undefined) merged[key] = value;
  }
  // Defaults' keys first, in table order, then any extra keys the caller gave.
  for (const key of Object.keys(merged)) {
    const value = merged[key];
    if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 1) {
      throw new RangeError(`${key} must be a positive integer.`);
    }
  }
  const limits = merged as unknown as DiagramCoreLimits;
  if (limits.initializeTimeoutMs > MAX_TIMEOUT_MS) {
    throw new RangeError(`initializeTimeoutMs must not exceed ${MAX_TIMEOUT_MS}.`);
  }
  return limits;
}

function systemTheme(): ResolvedTheme {
  try {
    const query = globalThis.matchMedia?.('(prefers-color-scheme: dark)');
    return query?.matches ? 'dark' : 'light';
  } catch {
    return 'light';
  }
}

/** The one object through which the interface turns diagram source into SVG. */
export class DiagramCore {
  readonly limits: Readonly<DiagramCoreLimits>;
  private readonly factories = new Map<string, DiagramRendererFactory>();
  private readonly engines = new Map<string, DiagramRenderer>();
  private readonly initializations = new Map<string, Promise<void>>();
  private readonly scheduler: RenderScheduler;
  private readonly cache: RenderCache;
  private readonly inFlight = new Map<string, Promise<RenderResult>>();
  private readonly onEvent: DiagramCoreEventListener | undefined;
  private disposed = false;

  constructor(options: DiagramCoreConstructorOptions = {}) {
    this.limits = mergeLimits(options.limits);
    this.onEvent = options.onEvent;
    this.scheduler = new RenderScheduler(this.limits.maxQueueDepth, {
      staleWorkGraceMs: options.staleWorkGraceMs,
    });
    this.cache = new RenderCache(this.limits.cacheEntries, this.limits.cacheBytes);
  }

  register(language: string, factory: DiagramRendererFactory): this {
    if (this.disposed) throw new DiagramDisposedError(language);
    this.factories.set(language, factory);
    const previous = this.engines.get(language);
    this.engines.delete(language);
    this.initializations.delete(language);
    // Results of every language go: a caller may rely on a fresh engine's output.
    this.cache.clear();
    if (previous) disposeQuietly(previous);
    return this;
  }

  supports(language: string): boolean {
    return this.factories.has(language);
  }

  engine(language: string): DiagramRenderer {
    if (this.disposed) throw new DiagramDisposedError(language);
    const existing = this.engines.get(language);
    if (existing) return existing;
    const factory = this.factories.get(language);
    if (!factory) throw new DiagramError(`No renderer registered for ${language}.`, language);
    const instance = factory();
    this.engines.set(language, instance);
    return instance;
  }

  render(language: string, source: string, options: RenderOptions = {}): Promise<RenderResult> {
    try {
      return this.startRender(language, source, options);
    } catch (failure: unknown) {
      return Promise.reject(failure);
    }
  }

  async dispose(): Promise<void> {
    if (this.disposed) return;
    this.disposed = true;
    const error = new Error('Diagram Core disposed.');
    this.scheduler.clear(error);
    this.cache.clear();
    this.initializations.clear();
    await Promise.allSettled([...this.inFlight.values()]);
    await this.scheduler.dispose(error);
    const instances = [...this.engines];
    await Promise.allSettled(instances.map(([, instance]) => disposeQuietly(instance)));
    for (const [language] of instances) this.emit({ type: 'engine-dispose', language });
    this.engines.clear();
    this.inFlight.clear();
  }

  private startRender(
    language: string,
    source: string,
    options: RenderOptions,
  ): Promise<RenderResult> {
    if (this.disposed) throw new DiagramDisposedError(language);
    const { signal, ...rest } = options;
    if (signal?.aborted) throw new DiagramAbortError(language);
    this.checkSourceLimits(language, source);

    const engineOptions: RenderOptions =
      rest.theme === 'light' || rest.theme === 'dark' ? rest : { ...rest, theme: systemTheme() };
    const cacheKey = this.cache.key(language, source, engineOptions);
    const hit = this.cache.get(cacheKey);
    if (hit) {
      this.emit({ type: 'render-success', language, durationMs: 0, cached: true });
      return Promise.resolve(hit);
    }

    const flightKey = `${cacheKey}\u0000${options.timeoutMs === undefined ? 'default' : String(options.timeoutMs)}`;
    const joined = this.inFlight.get(flightKey);
    if (joined) return withAbort(joined, language, signal);

    const flight = this.renderUncached(language, source, engineOptions, cacheKey);
    this.inFlight.set(flightKey, flight);
    const forget = (): void => {
      if (this.inFlight.get(flightKey) === flight) this.inFlight.delete(flightKey);
    };
    flight.then(forget, forget);
    return withAbort(flight, language, signal);
  }

  private checkSourceLimits(language: string, source: string): void {
    const { maxSourceBytes, maxSourceLines } = this.limits;
    // A string of n code units never encodes to more than 3n bytes: skip the count then.
    const bytes = source.length * 3 <= maxSourceBytes ? 0 : utf8ByteLength(source);
    if (bytes > maxSourceBytes) {
      throw new DiagramLimitError(
        language,
        DIAGNOSTIC_CODES.SOURCE_TOO_LARGE,
        `Source is ${bytes} bytes; limit is ${maxSourceBytes}.`,
      );
    }
    const lines = countLines(source);
    if (lines > maxSourceLines) {
      throw new DiagramLimitError(
        language,
        DIAGNOSTIC_CODES.TOO_MANY_LINES,
        `Source has ${lines} lines; limit is ${maxSourceLines}.`,
      );
    }
  }

  private async renderUncached(
    language: string,
    source: string,
    options: RenderOptions,
    cacheKey: string,
  ): Promise<RenderResult> {
    this.emit({ type: 'render-start', language });
    try {
      const engine = await this.initializeWithDeadline(language);
      if (this.disposed) throw new DiagramDisposedError(language);
      const answer = await this.scheduler.schedule(language, () => {
        // An identical render with another time limit may have finished while we waited.
        const cached = this.cache.get(cacheKey);
        // The engine's own promise, so the queue can reach the work behind it.
        return cached ? Promise.resolve(cached) : engine.render(source, options);
      });
      const value = answer.value;
      const result: RenderResult = {
        ...value,
        metrics: {
          ...value.metrics,
          queueTimeMs: answer.queueTimeMs,
          cached: value.metrics?.cached === true,
        },
      };
      if (!this.disposed) this.cache.set(cacheKey, result);
      this.emit({
        type: 'render-success',
        language,
        durationMs: result.metrics.durationMs,
        cached: result.metrics.cached === true,
      });
      return result;
    } catch (failure: unknown) {
      this.emit({ type: 'render-error', language, code: failureEventCode(failure) });
      throw failure;
    }
  }

  private async initializeWithDeadline(language: string): Promise<DiagramRenderer> {
    const timeoutMs = this.limits.initializeTimeoutMs;
    try {
      return await withDeadline(this.initializeEngine(language), language, timeoutMs);
    } catch (failure: unknown) {
      // The load itself goes on and serves the next render.
      if (failure instanceof DiagramTimeoutError) {
        throw new DiagramInitializeTimeoutError(language, timeoutMs);
      }
      throw failure;
    }
  }

  private async initializeEngine(language: string): Promise<DiagramRenderer> {
    const instance = this.engine(language);
    let initialization = this.initializations.get(language);
    if (!initialization) {
      const started = Promise.resolve().then(() => instance.initialize());
      initialization = started;
      this.initializations.set(language, started);
      // Registered before anyone awaits it, so a failure is forgotten before it is seen.
      started.catch(() => {
        if (this.initializations.get(language) === started) this.initializations.delete(language);
      });
    }
    await initialization;
    return instance;
  }

  private emit(event: DiagramCoreEvent): void {
    if (!this.onEvent) return;
    try {
      this.onEvent(event);
    } catch {
      // A listener's failure must never break a render.
    }
  }
}

function disposeQuietly(instance: DiagramRenderer): Promise<void> {
  try {
    return Promise.resolve(instance.dispose()).catch(() => undefined);
  } catch {
    return Promise.resolve();
  }
}
