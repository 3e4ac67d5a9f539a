import { describe, expect, it } from 'vitest';
import { underlyingCompletion, withDeadline } from './guards';
import { createDiagramCore } from './index';
import { LazyEngine } from './lazyEngine';
import type { DiagramRenderer, RenderResult } from './types';

class InnerEngine implements DiagramRenderer {
  readonly language = 'd2';
  initializedAt: number | undefined;

  constructor(private readonly work: () => Promise<RenderResult>) {}

  async initialize(): Promise<void> {
    this.initializedAt = 42;
  }

  async validate(): Promise<[]> {
    return [];
  }

  render(): Promise<RenderResult> {
    return withDeadline(this.work(), 'd2', 15);
  }

  async dispose(): Promise<void> {
    this.initializedAt = undefined;
  }
}

const svgResult: RenderResult = {
  language: 'd2',
  format: 'svg',
  svg: '<svg/>',
  diagnostics: [],
  metrics: { durationMs: 1 },
};

describe('LazyEngine', () => {
  it('imports its engine once and then hands out the engine’s own guarded promise', async () => {
    let imports = 0;
    const inner = new InnerEngine(async () => svgResult);
    const engine = new LazyEngine('d2', async () => (imports++, inner));
    expect(engine.initializedAt).toBeUndefined();
    await Promise.all([engine.initialize(), engine.initialize()]);
    expect(imports).toBe(1);
    expect(engine.initializedAt).toBe(42);
    const pending = engine.render('a -> b');
    expect(underlyingCompletion(pending)).toBeDefined();
    await expect(pending).resolves.toBe(svgResult);
    await engine.dispose();
    expect(engine.initializedAt).toBeUndefined();
  });

  it('keeps the work’s completion visible when rendering before initialise', async () => {
    let finish!: () => void;
    const inner = new InnerEngine(
      () => new Promise<RenderResult>((resolve) => (finish = () => resolve(svgResult))),
    );
    const engine = new LazyEngine('d2', async () => inner);
    const pending = engine.render('a -> b');
    await expect(pending).rejects.toMatchObject({ name: 'DiagramTimeoutError' });
    let ended = false;
    void underlyingCompletion(pending)!.then(() => (ended = true));
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(ended).toBe(false);
    finish();
    await underlyingCompletion(pending);
    expect(ended).toBe(true);
  });

  it('createDiagramCore registers the four languages without loading any engine', () => {
    const core = createDiagramCore();
    for (const language of ['mermaid', 'plantuml', 'graphviz', 'd2']) {
      expect(core.supports(language)).toBe(true);
      const engine = core.engine(language);
      expect(engine).toBeInstanceOf(LazyEngine);
      expect(engine.language).toBe(language);
      expect(engine.initializedAt).toBeUndefined();
    }
  });
});
