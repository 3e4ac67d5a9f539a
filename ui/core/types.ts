import type { DiagramDiagnostic } from './errors';

export type DiagramLanguage = 'mermaid' | 'plantuml' | 'graphviz' | 'd2';

/** The built-in languages, in the order the core registers their engines. */
export const DIAGRAM_LANGUAGES: readonly DiagramLanguage[] = [
  'mermaid',
  'plantuml',
  'graphviz',
  'd2',
];

/** What the caller asks for; the core resolves "system" (and anything else) to light or dark. */
export type RenderTheme = 'light' | 'dark' | 'system';
export type ResolvedTheme = 'light' | 'dark';

/** Preview background names; absent means no background is painted into the SVG. */
export type RenderBackground = 'dark' | 'black' | 'white' | 'gray';

/** Every field is optional; engines ignore the fields they do not read. */
export interface RenderOptions {
  /** Engine render limit, 1..60000 whole ms; the engine's default when absent. */
  timeoutMs?: number;
  /** The caller's abort signal; the core keeps it and never hands it to an engine. */
  signal?: AbortSignal;
  theme?: RenderTheme | string | null;
  background?: RenderBackground | string | null;
  /** false returns the library's SVG unsanitised; any other value sanitises. */
  sanitize?: boolean;
  mermaidTheme?: string | null;
  fontFamily?: string | null;
  plantumlTheme?: string | null;
  allowRemoteIncludes?: boolean | null;
  graphvizTheme?: string | null;
  /** Graphviz layout engine (default "dot") or D2 layout ("dagre" default, or "elk"). */
  layout?: string | null;
  sketch?: boolean | null;
  d2Theme?: string | null;
  themeId?: number | null;
  darkThemeId?: number | null;
  pad?: number | null;
  scale?: number | null;
  allowExternalResources?: boolean | null;
}

export interface RenderMetrics {
  /** From the engine's render call to its result; 0 for a cached result. */
  durationMs: number;
  /** The engine's initializedAt, present only when it is set. */
  initializedInMs?: number;
  /** Time spent waiting in the render queue; set by the core (0 for a cache hit). */
  queueTimeMs?: number;
  /** Whether the value came from the cache; set by the core. */
  cached?: boolean;
}

export interface RenderResult {
  language: string;
  format: 'svg';
  svg: string;
  /** Findings that accompany a success (for example Graphviz warnings). */
  diagnostics: readonly DiagramDiagnostic[];
  metrics: RenderMetrics;
}

/** An engine for one language, created by a factory registered with the core. */
export interface DiagramRenderer {
  readonly language: string;
  /** Milliseconds the last successful initialize took; absent before it and after dispose. */
  readonly initializedAt?: number;
  initialize(): Promise<void>;
  /** Never fails; reports through the list. */
  validate(source: string): Promise<DiagramDiagnostic[]>;
  /** A promise from withDeadline, or an already failed promise for failures found up front. */
  render(source: string, options?: RenderOptions): Promise<RenderResult>;
  /** Releases the runtime; the next use loads it again. */
  dispose(): Promise<void>;
}

export type DiagramRendererFactory = () => DiagramRenderer;

export interface DiagramCoreLimits {
  maxSourceBytes: number;
  maxSourceLines: number;
  maxQueueDepth: number;
  cacheEntries: number;
  cacheBytes: number;
  initializeTimeoutMs: number;
}

export type DiagramCoreEvent =
  | { type: 'render-start'; language: string }
  | { type: 'render-success'; language: string; durationMs: number; cached: boolean }
  | { type: 'render-error'; language: string; code: string }
  | { type: 'engine-dispose'; language: string };

export type DiagramCoreEventListener = (event: DiagramCoreEvent) => void;

export interface DiagramCoreOptions {
  limits?: Partial<DiagramCoreLimits>;
  onEvent?: DiagramCoreEventListener;
}
