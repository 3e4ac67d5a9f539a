import { attachUnderlyingCompletion, underlyingCompletion } from './guards';
import { LazyRuntime } from './lazyRuntime';
import type { DiagramDiagnostic } from './errors';
import type { DiagramRenderer, RenderOptions, RenderResult } from './types';

/**
 * An engine whose module is imported on first use. The registry's factories are
 * synchronous (the core's `engine` returns an instance), so this stand-in is what the
 * factory returns; the engine module, and through it the library, loads in `initialize`.
 */
export class LazyEngine implements DiagramRenderer {
  readonly language: string;
  private readonly module: LazyRuntime<DiagramRenderer>;
  private inner: DiagramRenderer | undefined;

  constructor(language: string, loadEngine: () => Promise<DiagramRenderer>) {
    this.language = language;
    this.module = new LazyRuntime(async () => {
      const engine = await loadEngine();
      this.inner = engine;
      return engine;
    });
  }

  get initializedAt(): number | undefined {
    return this.inner?.initializedAt;
  }

  async initialize(): Promise<void> {
    const engine = await this.module.load();
    await engine.initialize();
  }

  async validate(source: string): Promise<DiagramDiagnostic[]> {
    const engine = await this.module.load();
    return engine.validate(source);
  }

  render(source: string, options?: RenderOptions): Promise<RenderResult> {
    // After initialize (the core's path) hand back the engine's own guarded promise.
    if (this.inner) return this.inner.render(source, options);
    let completion: Promise<void> | undefined;
    const result = this.module.load().then((engine) => {
      const pending = engine.render(source, options);
      completion = underlyingCompletion(pending);
      return pending;
    });
    const settled = result.then(
      () => completion,
      () => completion,
    );
    return attachUnderlyingCompletion(
      result,
      settled.then(() => undefined),
    );
  }

  async dispose(): Promise<void> {
    await this.inner?.dispose();
  }
}
