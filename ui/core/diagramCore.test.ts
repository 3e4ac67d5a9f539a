import { afterEach, describe, expect, it, vi } from 'vitest';
import { DiagramCore } from './diagramCore';
import {
  DiagramAbortError,
  DiagramDisposedError,
  DiagramError,
  DiagramInitializeTimeoutError,
  DiagramLimitError,
  DiagramTimeoutError,
} from './errors';
import { withDeadline } from './guards';
import type {
  DiagramCoreEvent,
  DiagramCoreOptions,
  DiagramRenderer,
  RenderOptions,
  RenderResult,
} from './types';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

interface FakeBehaviour {
  /** Produces the SVG (or fails); may take its time. */
  draw?: (source: string, options: RenderOptions) => Promise<string> | string;
  initialize?: () => Promise<void>;
}

/** An engine held to the renderer contract, recording how the core uses it. */
class FakeEngine implements DiagramRenderer {
  initializedAt: number | undefined;
  readonly renders: Array<{ source: string; options: RenderOptions }> = [];
  initializeCalls = 0;
  disposeCalls = 0;

  constructor(
    readonly language: string,
    private readonly behaviour: FakeBehaviour = {},
  ) {}

  async initialize(): Promise<void> {
    this.initializeCalls++;
    await this.behaviour.initialize?.();
    this.initializedAt = 7;
  }

  async validate(): Promise<[]> {
    return [];
  }

  render(source: string, options: RenderOptions = {}): Promise<RenderResult> {
    this.renders.push({ source, options });
    const start = performance.now();
    const work = (async (): Promise<RenderResult> => {
      const svg = await (this.behaviour.draw?.(source, options) ?? `<svg>${source}</svg>`);
      return {
        language: this.language,
        format: 'svg',
        svg,
        diagnostics: [],
        metrics: { durationMs: performance.now() - start, initializedInMs: this.initializedAt },
      };
    })();
    return withDeadline(work, this.language, options.timeoutMs ?? 1000);
  }

  async dispose(): Promise<void> {
    this.disposeCalls++;
    this.initializedAt = undefined;
  }
}

function coreWith(behaviour: FakeBehaviour = {}, options: DiagramCoreOptions = {}) {
  const events: DiagramCoreEvent[] = [];
  const engines: FakeEngine[] = [];
  const core = new DiagramCore({ ...options, onEvent: (event) => events.push(event) });
  for (const language of ['mermaid', 'graphviz']) {
    core.register(language, () => {
      const engine = new FakeEngine(language, behaviour);
      engines.push(engine);
      return engine;
    });
  }
  const renderCount = () => engines.reduce((sum, engine) => sum + engine.renders.length, 0);
  return { core, events, engines, renderCount };
}

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((res) => (resolve = res));
  return { promise, resolve };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('DiagramCore limits', () => {
  it.each<[Record<string, unknown>, string]>([
    [{ maxQueueDepth: 0 }, 'maxQueueDepth must be a positive integer.'],
    [{ cacheBytes: 1.5 }, 'cacheBytes must be a positive integer.'],
    [{ cacheEntries: '32' }, 'cacheEntries must be a positive integer.'],
    [{ cacheEntries: 0, maxSourceBytes: -1 }, 'maxSourceBytes must be a positive integer.'],
    [{ extra: 'x' }, 'extra must be a positive integer.'],
    [{ initializeTimeoutMs: 60001 }, 'initializeTimeoutMs must not exceed 60000.'],
  ])('refuses %j', (limits, message) => {
    expect(() => new DiagramCore({ limits: limits as DiagramCoreOptions['limits'] })).toThrow(
      new RangeError(message),
    );
  });

  it.each<[string, string, string | undefined]>([
    ['exactly 524288 bytes', 'a'.repeat(524288), undefined],
    ['524289 bytes', 'a'.repeat(524289), 'Source is 524289 bytes; limit is 524288.'],
    [
      'multi-byte text over the limit',
      'é'.repeat(262145),
      'Source is 524290 bytes; limit is 524288.',
    ],
    [
      'astral characters over the limit',
      '😀'.repeat(131073),
      'Source is 524292 bytes; limit is 524288.',
    ],
    // A lone surrogate is written as U+FFFD: 3 bytes.
    [
      'lone surrogates over the limit',
      '\ud800'.repeat(174763),
      'Source is 524289 bytes; limit is 524288.',
    ],
    ['20000 lines', 'a\n'.repeat(19999) + 'a', undefined],
    [
      '20000 lines and a final break',
      'a\n'.repeat(20000),
      'Source has 20001 lines; limit is 20000.',
    ],
    ['20000 CRLF lines', 'a\r\n'.repeat(19999) + 'a', undefined],
    ['lone carriage returns', 'a\r'.repeat(30000), undefined],
    ['too large and too long', '\n'.repeat(524289), 'Source is 524289 bytes; limit is 524288.'],
  ])('source limits: %s', async (_, source, message) => {
    const { core, renderCount } = coreWith();
    const outcome = core.render('mermaid', source, { theme: 'light' });
    if (message === undefined) {
      await expect(outcome).resolves.toMatchObject({ format: 'svg' });
      expect(renderCount()).toBe(1);
    } else {
      const failure = await outcome.catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(DiagramLimitError);
      expect((failure as DiagramLimitError).message).toBe(message);
      expect(renderCount()).toBe(0);
    }
  });
});

describe('DiagramCore rendering', () => {
  it('answers a repeated request from the cache with only a success event', async () => {
    const { core, events, renderCount } = coreWith();
    const first = await core.render('mermaid', 'graph TD', { theme: 'light' });
    expect(first.metrics.cached).toBe(false);
    expect(first.metrics.initializedInMs).toBe(7);
    events.length = 0;
    const second = await core.render('mermaid', 'graph TD', { theme: 'light' });
    expect(second.svg).toBe(first.svg);
    expect(second.metrics).toMatchObject({ durationMs: 0, queueTimeMs: 0, cached: true });
    expect(events).toEqual([
      { type: 'render-success', language: 'mermaid', durationMs: 0, cached: true },
    ]);
    expect(renderCount()).toBe(1);
  });

  it('shares one engine render between identical concurrent requests, even if one aborts', async () => {
    const gate = deferred();
    const { core, renderCount } = coreWith({
      draw: async (source) => (await gate.promise, source),
    });
    const leaving = new AbortController();
    const a = core.render('mermaid', 'x', { theme: 'dark', signal: leaving.signal });
    const b = core.render('mermaid', 'x', { theme: 'dark', signal: new AbortController().signal });
    leaving.abort();
    await expect(a).rejects.toBeInstanceOf(DiagramAbortError);
    gate.resolve();
    await expect(b).resolves.toMatchObject({ svg: 'x' });
    expect(renderCount()).toBe(1);
    await expect(core.render('mermaid', 'x', { theme: 'dark' })).resolves.toMatchObject({
      metrics: { cached: true },
    });
  });

  it('queues requests differing in timeoutMs and answers the second from the cache in its turn', async () => {
    const { core, renderCount } = coreWith({ draw: async (source) => (await sleep(30), source) });
    const [first, second] = await Promise.all([
      core.render('mermaid', 'x', { theme: 'light', timeoutMs: 5000 }),
      core.render('mermaid', 'x', { theme: 'light', timeoutMs: 6000 }),
    ]);
    expect(renderCount()).toBe(1);
    expect(first.metrics.cached).toBe(false);
    expect(second.metrics).toMatchObject({ cached: true, durationMs: 0 });
    expect(second.metrics.queueTimeMs).toBeGreaterThanOrEqual(25);
  });

  it('keeps a timed-out render holding its language and shows the wait as queue time', async () => {
    const { core } = coreWith({ draw: async (source) => (await sleep(80), source) });
    const timedOut = core.render('mermaid', 'slow', { theme: 'light', timeoutMs: 20 });
    const next = core.render('mermaid', 'next', { theme: 'light' });
    await expect(timedOut).rejects.toBeInstanceOf(DiagramTimeoutError);
    const result = await next;
    expect(result.metrics.queueTimeMs).toBeGreaterThanOrEqual(70);
  });

  it.each<[string, (() => { matches: boolean }) | undefined, string]>([
    ['dark system', () => ({ matches: true }), 'dark'],
    ['light system', () => ({ matches: false }), 'light'],
    ['no media queries', undefined, 'light'],
    [
      'a failing media query',
      () => {
        throw new Error('unavailable');
      },
      'light',
    ],
  ])('resolves the theme with a %s', async (_, matchMedia, resolved) => {
    vi.stubGlobal('matchMedia', matchMedia);
    const { core, engines, renderCount } = coreWith();
    await core.render('graphviz', 'a -> b', { theme: 'system' });
    await core.render('graphviz', 'a -> b', {});
    const explicit = await core.render('graphviz', 'a -> b', {
      theme: resolved as 'light' | 'dark',
    });
    expect(engines[0].renders[0].options.theme).toBe(resolved);
    expect(explicit.metrics.cached).toBe(true);
    expect(renderCount()).toBe(1);
  });

  it('never hands the signal to the engine', async () => {
    const { core, engines } = coreWith();
    await core.render('mermaid', 'x', { theme: 'light', signal: new AbortController().signal });
    expect('signal' in engines[0].renders[0].options).toBe(false);
  });

  it('fails before any work for an aborted signal or a language without a factory', async () => {
    const { core, events } = coreWith();
    const aborted = new AbortController();
    aborted.abort();
    await expect(core.render('mermaid', 'x', { signal: aborted.signal })).rejects.toBeInstanceOf(
      DiagramAbortError,
    );
    const failure = await core.render('sketchy', 'x').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(DiagramError);
    expect((failure as DiagramError).message).toBe('No renderer registered for sketchy.');
    expect((failure as DiagramError).diagnostics).toEqual([]);
    expect(events).toEqual([
      { type: 'render-start', language: 'sketchy' },
      { type: 'render-error', language: 'sketchy', code: 'DIAGRAM_ERROR' },
    ]);
    expect(() => core.engine('sketchy')).toThrow('No renderer registered for sketchy.');
  });

  it('reports failures by code, keeps them out of the cache, and survives a throwing listener', async () => {
    const parse = new DiagramError('Invalid Mermaid syntax.', 'mermaid', [
      { severity: 'error', code: 'MERMAID_PARSE_ERROR', message: 'Parse error', engine: 'mermaid' },
    ]);
    let failWith: unknown = parse;
    const events: DiagramCoreEvent[] = [];
    const core = new DiagramCore({
      onEvent: (event) => {
        events.push(event);
        throw new Error('listener bug');
      },
    });
    core.register(
      'mermaid',
      () => new FakeEngine('mermaid', { draw: () => Promise.reject(failWith) }),
    );
    await expect(core.render('mermaid', 'x', { theme: 'light' })).rejects.toBe(parse);
    failWith = new TypeError('boom');
    await expect(core.render('mermaid', 'x', { theme: 'light' })).rejects.toBeInstanceOf(TypeError);
    expect(events.filter((event) => event.type === 'render-error')).toEqual([
      { type: 'render-error', language: 'mermaid', code: 'MERMAID_PARSE_ERROR' },
      { type: 'render-error', language: 'mermaid', code: 'UNKNOWN_ERROR' },
    ]);
  });
});

describe('DiagramCore engines', () => {
  it('initialises once for concurrent renders and retries a failed load', async () => {
    let attempts = 0;
    const { core, engines } = coreWith({
      initialize: async () => {
        attempts++;
        await sleep(10);
        if (attempts === 1) throw new Error('runtime failed to load');
      },
    });
    const failed = await Promise.allSettled([
      core.render('mermaid', 'a', { theme: 'light' }),
      core.render('mermaid', 'b', { theme: 'light' }),
    ]);
    expect(failed.map((outcome) => outcome.status)).toEqual(['rejected', 'rejected']);
    expect((failed[0] as PromiseRejectedResult).reason.message).toBe('runtime failed to load');
    await Promise.all([
      core.render('mermaid', 'a', { theme: 'light' }),
      core.render('mermaid', 'b', { theme: 'light' }),
    ]);
    expect(engines).toHaveLength(1);
    expect(engines[0].initializeCalls).toBe(2);
  });

  it('turns a slow load into an initialise timeout while the load goes on', async () => {
    const { core, engines } = coreWith(
      { initialize: async () => void (await sleep(60)) },
      { limits: { initializeTimeoutMs: 20 } },
    );
    const failure = await core.render('mermaid', 'a', { theme: 'light' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(DiagramInitializeTimeoutError);
    expect((failure as Error).message).toBe('Loading the mermaid runtime exceeded 20 ms.');
    await sleep(50);
    await expect(core.render('mermaid', 'a', { theme: 'light' })).resolves.toMatchObject({
      svg: '<svg>a</svg>',
    });
    expect(engines[0].initializeCalls).toBe(1);
  });

  it('register replaces the instance, disposes the old one and clears every language', async () => {
    const { core, engines } = coreWith();
    await core.render('mermaid', 'm', { theme: 'light' });
    await core.render('graphviz', 'g', { theme: 'light' });
    const replacement = new FakeEngine('mermaid');
    expect(core.register('mermaid', () => replacement)).toBe(core);
    expect(engines[0].disposeCalls).toBe(1);
    expect(core.engine('mermaid')).toBe(replacement);
    const graphviz = await core.render('graphviz', 'g', { theme: 'light' });
    expect(graphviz.metrics.cached).toBe(false);
    expect(core.supports('graphviz')).toBe(true);
    expect(core.supports('d2')).toBe(false);
  });

  it('dispose rejects waiting renders, lets the running one finish, then refuses all use', async () => {
    const gate = deferred();
    const { core, events, engines } = coreWith({
      draw: async (source) => (await gate.promise, source),
    });
    const running = core.render('mermaid', 'first', { theme: 'light' });
    await sleep(5);
    const waiting = core.render('mermaid', 'second', { theme: 'light' });
    await sleep(5);
    const disposing = core.dispose();
    const waitingFailure = await waiting.catch((error: unknown) => error);
    expect(waitingFailure).not.toBeInstanceOf(DiagramError);
    expect((waitingFailure as Error).message).toBe('Diagram Core disposed.');
    gate.resolve();
    await disposing;
    await expect(running).resolves.toMatchObject({ svg: 'first' });
    expect(engines[0].disposeCalls).toBe(1);
    expect(events.at(-1)).toEqual({ type: 'engine-dispose', language: 'mermaid' });

    const after = await core.render('mermaid', 'first').catch((error: unknown) => error);
    expect(after).toBeInstanceOf(DiagramDisposedError);
    expect((after as Error).message).toBe('Diagram Core has been disposed.');
    expect(() => core.engine('mermaid')).toThrow(DiagramDisposedError);
    expect(() => core.register('d2', () => new FakeEngine('d2'))).toThrow(DiagramDisposedError);
    await core.dispose();
    expect(engines[0].disposeCalls).toBe(1);
  });
});
