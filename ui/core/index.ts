import { DiagramCore } from './diagramCore';
import { LazyEngine } from './lazyEngine';
import type { DiagramCoreOptions, DiagramRenderer } from './types';

export * from './errors';
export * from './types';
export {
  MAX_TIMEOUT_MS,
  assertNoExternalUrls,
  emptySourceDiagnostics,
  isValidTimeout,
  underlyingCompletion,
  withAbort,
  withDeadline,
} from './guards';
export { LazyRuntime } from './lazyRuntime';
export { LazyEngine } from './lazyEngine';
export { RenderScheduler, DEFAULT_STALE_WORK_GRACE_MS } from './renderScheduler';
export type { QueueAnswer } from './renderScheduler';
export { RenderCache, CACHE_KEY_OPTIONS } from './renderCache';
export { DiagramCore, DEFAULT_LIMITS } from './diagramCore';

// Engine modules are imported only when their language is first rendered, so neither
// they nor their libraries weigh on start-up.
const builtInEngines: ReadonlyArray<readonly [string, () => Promise<DiagramRenderer>]> = [
  ['mermaid', async () => (await import('./engines/mermaid')).createMermaidRenderer()],
  ['plantuml', async () => (await import('./engines/plantuml')).createPlantumlRenderer()],
  ['graphviz', async () => (await import('./engines/graphviz')).createGraphvizRenderer()],
  ['d2', async () => (await import('./engines/d2')).createD2Renderer()],
];

/** A core with the four built-in engines registered. */
export function createDiagramCore(options?: DiagramCoreOptions): DiagramCore {
  const core = new DiagramCore(options);
  for (const [language, load] of builtInEngines) {
    core.register(language, () => new LazyEngine(language, load));
  }
  return core;
}
