// PlantUML engine: checks the @start/@end frame, refuses remote includes and URLs,
// colours the diagram with skinparam lines after the palette, renders, sanitises.

import {
  DIAGNOSTIC_CODES,
  DIAGNOSTIC_MESSAGES,
  DiagramError,
  createDiagnostic,
  failureMessage,
} from '../errors';
import type { DiagramDiagnostic } from '../errors';
import { assertNoExternalUrls, emptySourceDiagnostics, withDeadline } from '../guards';
import { LazyRuntime } from '../lazyRuntime';
import { paletteFor, type DiagramPalette } from '../palettes';
import {
  applyBackground,
  hasDiagramBackground,
  insertBackgroundRect,
  sanitizeSvg,
} from '../sanitize';
import type { DiagramRenderer, RenderOptions, RenderResult } from '../types';
import { svgResult, timedLoad } from './engineSupport';
import { loadPlantumlRuntime, type PlantumlModule } from './plantumlRuntime';

const LANGUAGE = 'plantuml';
const DEFAULT_TIMEOUT_MS = 15000;

export type PlantumlLoader = () => Promise<PlantumlModule>;

/** The frame check: empty source, a start word without an end word, no start word. */
export function plantumlFrameDiagnostics(source: string): DiagramDiagnostic[] {
  const empty = emptySourceDiagnostics(source, LANGUAGE);
  if (empty.length > 0) return empty;
  if (/@start\w/i.test(source)) {
    if (/@end\w/i.test(source)) return [];
    return [
      createDiagnostic(DIAGNOSTIC_CODES.MISSING_END, DIAGNOSTIC_MESSAGES.MISSING_END, LANGUAGE),
    ];
  }
  return [
    createDiagnostic(
      DIAGNOSTIC_CODES.MISSING_START,
      DIAGNOSTIC_MESSAGES.MISSING_START,
      LANGUAGE,
      'warning',
    ),
  ];
}

/** Whether some line includes a file by http:, https: or a scheme-relative address. */
export function hasRemoteInclude(source: string): boolean {
  return /^[^\S\n]*!include(?:url)?\s+(?:https?:|\/\/)/im.test(source);
}

/** The skinparam lines that colour a diagram after a palette. */
export function skinparamLines(p: DiagramPalette): string[] {
  const params: Array<[string, string]> = [
    ['BackgroundColor', p.background],
    ['DefaultFontColor', p.primaryTextColor],
    ['ArrowColor', p.lineColor],
    ['ArrowFontColor', p.primaryTextColor],
    ['NoteBackgroundColor', p.noteBkgColor],
    ['NoteBorderColor', p.primaryBorderColor],
    ['NoteFontColor', p.noteTextColor],
    ['ClassBackgroundColor', p.primaryColor],
    ['ClassBorderColor', p.primaryBorderColor],
    ['ClassFontColor', p.primaryTextColor],
    ['ParticipantBackgroundColor', p.primaryColor],
    ['ParticipantBorderColor', p.primaryBorderColor],
    ['ParticipantFontColor', p.primaryTextColor],
    ['ActivityBackgroundColor', p.primaryColor],
    ['ActivityBorderColor', p.primaryBorderColor],
    ['UsecaseBackgroundColor', p.secondaryColor],
    ['UsecaseBorderColor', p.primaryBorderColor],
    ['PackageBackgroundColor', p.tertiaryColor],
    ['PackageBorderColor', p.primaryBorderColor],
  ];
  return params.map(([name, color]) => `skinparam ${name} ${color}`);
}

/** The source with the palette's skinparam lines after its first start line, and the canvas colour. */
export function injectPlantumlPalette(
  source: string,
  name: string | null | undefined,
  theme: RenderOptions['theme'],
): { source: string; canvasColor?: string } {
  const p = name ? paletteFor(name) : theme === 'dark' ? paletteFor('dark') : undefined;
  if (!p) return { source };
  const canvasColor = p.darkMode ? p.background : undefined;
  const start = /^[^\S\n]*@start\w/im.exec(source);
  if (!start) return { source, canvasColor };
  const lineFeed = source.indexOf('\n', start.index);
  const at = lineFeed === -1 ? source.length : lineFeed;
  const injected = `${source.slice(0, at)}\n${skinparamLines(p).join('\n')}${source.slice(at)}`;
  return { source: injected, canvasColor };
}

/** Lines as PlantUML wants them: split at line feeds, a carriage return before one dropped. */
export function plantumlLines(source: string): string[] {
  return source.split(/\r?\n/);
}

function renderToSvg(runtime: PlantumlModule, lines: string[], dark: boolean): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    runtime.renderToString(
      lines,
      (svg) => resolve(svg),
      (reported) => {
        const message = failureMessage(reported);
        reject(
          new DiagramError(message, LANGUAGE, [
            createDiagnostic(DIAGNOSTIC_CODES.PLANTUML_RENDER_ERROR, message, LANGUAGE),
          ]),
        );
      },
      { dark },
    );
  });
}

class PlantumlRenderer implements DiagramRenderer {
  readonly language = LANGUAGE;
  initializedAt: number | undefined;
  private readonly runtime: LazyRuntime<PlantumlModule>;

  constructor(loader: PlantumlLoader) {
    this.runtime = new LazyRuntime(loader);
  }

  async initialize(): Promise<void> {
    this.initializedAt = await timedLoad(() => this.runtime.load());
  }

  async validate(source: string): Promise<DiagramDiagnostic[]> {
    return plantumlFrameDiagnostics(source);
  }

  render(source: string, options: RenderOptions = {}): Promise<RenderResult> {
    const startedAt = performance.now();
    const work = (async () => {
      const diagnostics = plantumlFrameDiagnostics(source);
      if (hasRemoteInclude(source) && options.allowRemoteIncludes !== true) {
        diagnostics.push(
          createDiagnostic(
            DIAGNOSTIC_CODES.REMOTE_INCLUDE_BLOCKED,
            DIAGNOSTIC_MESSAGES.REMOTE_INCLUDE_BLOCKED,
            LANGUAGE,
          ),
        );
      }
      if (diagnostics.some((d) => d.severity === 'error')) {
        throw new DiagramError('Invalid PlantUML source.', LANGUAGE, diagnostics);
      }
      assertNoExternalUrls(source, LANGUAGE, options.allowRemoteIncludes);
      const runtime = await this.runtime.load();
      const { source: coloured, canvasColor } = injectPlantumlPalette(
        source,
        options.plantumlTheme,
        options.theme,
      );
      const svg = await renderToSvg(runtime, plantumlLines(coloured), options.theme === 'dark');
      let painted = applyBackground(
        options.sanitize === false ? svg : sanitizeSvg(svg),
        options.background ?? undefined,
      );
      if (canvasColor && !hasDiagramBackground(painted)) {
        painted = insertBackgroundRect(painted, 'palette', canvasColor);
      }
      return svgResult(LANGUAGE, painted, diagnostics, startedAt, this.initializedAt);
    })();
    return withDeadline(work, LANGUAGE, options.timeoutMs ?? DEFAULT_TIMEOUT_MS, options.signal);
  }

  async dispose(): Promise<void> {
    this.runtime.reset();
    this.initializedAt = undefined;
  }
}

/** The PlantUML engine; `loader` replaces the packaged runtime (tests). */
export function createPlantumlRenderer(
  loader: PlantumlLoader = loadPlantumlRuntime,
): DiagramRenderer {
  return new PlantumlRenderer(loader);
}
