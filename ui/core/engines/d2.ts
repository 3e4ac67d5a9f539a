// D2 engine: compiles and renders in a worker of our own (see d2Client.ts). Dispose
// waits for started renders, then ends the worker.

import { DIAGNOSTIC_CODES, createDiagnostic, failureMessage } from '../errors';
import type { DiagramDiagnostic } from '../errors';
import { assertNoExternalUrls, emptySourceDiagnostics, withDeadline } from '../guards';
import { LazyRuntime } from '../lazyRuntime';
import { applyBackground, sanitizeSvg } from '../sanitize';
import type { DiagramRenderer, RenderOptions, RenderResult } from '../types';
import {
  asDiagramError,
  checkUpFront,
  emptySourceFailure,
  svgResult,
  timedLoad,
} from './engineSupport';

const LANGUAGE = 'd2';
const DEFAULT_TIMEOUT_MS = 15000;

/** The shape of D2's `D2` class that the engine relies on. */
export interface D2Runtime {
  compile(
    source: string,
    options: Record<string, unknown>,
  ): Promise<{ diagram: unknown; renderOptions?: Record<string, unknown> }>;
  render(diagram: unknown, options: Record<string, unknown>): Promise<string>;
  readonly worker?: { terminate(): void };
  /** True once the worker has died; the engine then starts a new one. */
  readonly stopped?: boolean;
}

export type D2Loader = () => Promise<D2Runtime>;

const loadD2: D2Loader = async () => {
  const { D2Client } = await import('./d2Client');
  const client = new D2Client();
  try {
    await client.ready;
  } catch (failure) {
    client.worker.terminate();
    throw failure;
  }
  return client;
};

const NAMED_THEMES: Readonly<Record<string, number>> = { default: 0, dark: 200, terminal: 300 };

const given = (value: number | null | undefined): value is number => typeof value === 'number';

/** The options record D2 receives for compile and render. */
export function d2OptionsRecord(options: RenderOptions): Record<string, unknown> {
  let themeID: number | undefined;
  if (given(options.themeId)) themeID = options.themeId;
  else if (options.d2Theme == null) themeID = options.theme === 'dark' ? 200 : 0;
  else if (Object.hasOwn(NAMED_THEMES, options.d2Theme)) themeID = NAMED_THEMES[options.d2Theme];
  return {
    layout: options.layout || 'dagre',
    sketch: options.sketch ?? false,
    ...(themeID === undefined ? {} : { themeID }),
    ...(given(options.darkThemeId) ? { darkThemeID: options.darkThemeId } : {}),
    ...(given(options.pad) ? { pad: options.pad } : {}),
    ...(given(options.scale) ? { scale: options.scale } : {}),
    noXMLTag: true,
  };
}

class D2Renderer implements DiagramRenderer {
  readonly language = LANGUAGE;
  initializedAt: number | undefined;
  private readonly runtime: LazyRuntime<D2Runtime>;
  private readonly inFlight = new Set<Promise<unknown>>();

  constructor(loader: D2Loader) {
    this.runtime = new LazyRuntime(loader);
  }

  async initialize(): Promise<void> {
    this.initializedAt = await timedLoad(() => this.d2());
  }

  private async d2(): Promise<D2Runtime> {
    const d2 = await this.runtime.load();
    if (!d2.stopped) return d2;
    this.runtime.reset();
    return this.runtime.load();
  }

  async validate(source: string): Promise<DiagramDiagnostic[]> {
    const empty = emptySourceDiagnostics(source, LANGUAGE);
    if (empty.length > 0) return empty;
    try {
      const d2 = await this.d2();
      await d2.compile(source, {});
      return [];
    } catch (failure) {
      return [
        createDiagnostic(DIAGNOSTIC_CODES.D2_COMPILE_ERROR, failureMessage(failure), LANGUAGE),
      ];
    }
  }

  render(source: string, options: RenderOptions = {}): Promise<RenderResult> {
    const refused =
      emptySourceFailure(source, LANGUAGE, 'D2 source is empty.') ??
      checkUpFront(() => assertNoExternalUrls(source, LANGUAGE, options.allowExternalResources));
    if (refused) return refused;
    const startedAt = performance.now();
    const work = (async () => {
      try {
        const d2 = await this.d2();
        const record = d2OptionsRecord(options);
        const compiled = await d2.compile(source, record);
        const svg = await d2.render(compiled.diagram, { ...compiled.renderOptions, ...record });
        const clean = options.sanitize === false ? svg : sanitizeSvg(svg);
        const painted = applyBackground(clean, options.background ?? undefined);
        return svgResult(LANGUAGE, painted, [], startedAt, this.initializedAt);
      } catch (failure) {
        throw asDiagramError(failure, LANGUAGE, DIAGNOSTIC_CODES.D2_RENDER_ERROR);
      }
    })();
    this.inFlight.add(work);
    const forget = () => this.inFlight.delete(work);
    work.then(forget, forget);
    return withDeadline(work, LANGUAGE, options.timeoutMs ?? DEFAULT_TIMEOUT_MS, options.signal);
  }

  async dispose(): Promise<void> {
    await Promise.allSettled([...this.inFlight]);
    const loading = this.runtime.peek();
    if (loading) {
      try {
        (await loading).worker?.terminate();
      } catch {
        // A failed load left no worker to end.
      }
    }
    this.runtime.reset();
    this.initializedAt = undefined;
  }
}

/** The D2 engine; `loader` replaces our D2 worker client (tests). */
export function createD2Renderer(loader: D2Loader = loadD2): DiagramRenderer {
  return new D2Renderer(loader);
}
