// Mermaid engine. Mermaid keeps one global configuration, so every render initialises
// it with that render's complete configuration before calling it.

import { DIAGNOSTIC_CODES, DIAGNOSTIC_MESSAGES, createDiagnostic, failureMessage } from '../errors';
import type { DiagramDiagnostic } from '../errors';
import { assertNoExternalUrls, emptySourceDiagnostics, withDeadline } from '../guards';
import { LazyRuntime } from '../lazyRuntime';
import { customThemeVariables } from '../palettes';
import { applyBackground, sanitizeSvg } from '../sanitize';
import type { DiagramRenderer, RenderOptions, RenderResult } from '../types';
import {
  asDiagramError,
  checkUpFront,
  emptySourceFailure,
  svgResult,
  timedLoad,
} from './engineSupport';

const LANGUAGE = 'mermaid';
const DEFAULT_TIMEOUT_MS = 10000;

/** The part of Mermaid's API the engine uses. */
export interface MermaidApi {
  initialize(config: Record<string, unknown>): void;
  parse(source: string, options: { suppressErrors: true }): Promise<unknown> | unknown;
  render(id: string, source: string): Promise<{ svg: string }>;
}

export type MermaidLoader = () => Promise<MermaidApi>;

const loadMermaid: MermaidLoader = async () => (await import('mermaid')).default as MermaidApi;

// Shared by every Mermaid engine of the page so that ids never repeat.
let renderCounter = 0;

function nextDiagramId(): string {
  return `diagram-core-mermaid-${Date.now()}-${renderCounter++}`;
}

const BASE_CONFIG = {
  startOnLoad: false,
  securityLevel: 'strict',
  suppressErrorRendering: true,
} as const;

/** The complete configuration of one render. */
export function mermaidRenderConfig(options: RenderOptions): Record<string, unknown> {
  const themeName = options.mermaidTheme ?? (options.theme === 'dark' ? 'dark' : 'default');
  const variables = customThemeVariables(themeName);
  return {
    ...BASE_CONFIG,
    theme: variables ? 'base' : themeName,
    ...(variables ? { themeVariables: variables } : {}),
    // HTML labels would be foreignObject content, which the sanitiser removes.
    htmlLabels: false,
    ...(options.fontFamily != null ? { fontFamily: options.fontFamily } : {}),
  };
}

class MermaidRenderer implements DiagramRenderer {
  readonly language = LANGUAGE;
  initializedAt: number | undefined;
  private readonly runtime: LazyRuntime<MermaidApi>;

  constructor(loader: MermaidLoader) {
    this.runtime = new LazyRuntime(loader);
  }

  async initialize(): Promise<void> {
    this.initializedAt = await timedLoad(() => this.runtime.load());
  }

  async validate(source: string): Promise<DiagramDiagnostic[]> {
    const empty = emptySourceDiagnostics(source, LANGUAGE);
    if (empty.length > 0) return empty;
    try {
      const mermaid = await this.runtime.load();
      mermaid.initialize({ ...BASE_CONFIG });
      const parsed = await mermaid.parse(source, { suppressErrors: true });
      if (parsed !== false) return [];
      return [
        createDiagnostic(
          DIAGNOSTIC_CODES.MERMAID_PARSE_ERROR,
          DIAGNOSTIC_MESSAGES.MERMAID_PARSE_ERROR,
          LANGUAGE,
        ),
      ];
    } catch (failure) {
      return [
        createDiagnostic(DIAGNOSTIC_CODES.MERMAID_PARSE_ERROR, failureMessage(failure), LANGUAGE),
      ];
    }
  }

  render(source: string, options: RenderOptions = {}): Promise<RenderResult> {
    const refused =
      emptySourceFailure(source, LANGUAGE, 'Mermaid source is empty.') ??
      checkUpFront(() => assertNoExternalUrls(source, LANGUAGE, options.allowExternalResources));
    if (refused) return refused;
    const startedAt = performance.now();
    const work = (async () => {
      try {
        const mermaid = await this.runtime.load();
        mermaid.initialize(mermaidRenderConfig(options));
        const { svg } = await mermaid.render(nextDiagramId(), source);
        const clean = options.sanitize === false ? svg : sanitizeSvg(svg);
        const painted = applyBackground(clean, options.background ?? undefined);
        return svgResult(LANGUAGE, painted, [], startedAt, this.initializedAt);
      } catch (failure) {
        throw asDiagramError(failure, LANGUAGE, DIAGNOSTIC_CODES.MERMAID_RENDER_ERROR);
      }
    })();
    return withDeadline(work, LANGUAGE, options.timeoutMs ?? DEFAULT_TIMEOUT_MS, options.signal);
  }

  async dispose(): Promise<void> {
    this.runtime.reset();
    this.initializedAt = undefined;
  }
}

/** The Mermaid engine; `loader` replaces the packaged Mermaid module (tests). */
export function createMermaidRenderer(loader: MermaidLoader = loadMermaid): DiagramRenderer {
  return new MermaidRenderer(loader);
}
