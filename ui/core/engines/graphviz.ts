// Graphviz engine on Viz.js. The palette is written into the DOT text as default
// attribute statements; the preview background recolours Graphviz's own background
// polygon instead of adding a shape.

import { DIAGNOSTIC_CODES, DiagramError, createDiagnostic, failureMessage } from '../errors';
import type { DiagramDiagnostic } from '../errors';
import { assertNoExternalUrls, emptySourceDiagnostics, withDeadline } from '../guards';
import { LazyRuntime } from '../lazyRuntime';
import { paletteFor, type DiagramPalette } from '../palettes';
import {
  applyBackground,
  backgroundColor,
  hasDiagramBackground,
  hasRootAttribute,
  markDarkTheme,
  sanitizeSvg,
} from '../sanitize';
import { insertRootAttribute } from '../svgRootTag';
import type { DiagramRenderer, RenderOptions, RenderResult } from '../types';
import { checkUpFront, emptySourceFailure, svgResult, timedLoad } from './engineSupport';

const LANGUAGE = 'graphviz';
const DEFAULT_TIMEOUT_MS = 10000;

export interface GraphvizRenderOutput {
  status: string;
  output?: string;
  errors: ReadonlyArray<{ message: string; level?: string }>;
}

/** The part of a Viz.js instance the engine uses. */
export interface GraphvizInstance {
  render(source: string, options: { format: 'svg'; engine: string }): GraphvizRenderOutput;
}

export type GraphvizLoader = () => Promise<GraphvizInstance>;

const loadGraphviz: GraphvizLoader = async () => {
  const viz = await import('@viz-js/viz');
  return viz.instance();
};

type PaletteSource = Pick<RenderOptions, 'theme'> & { name?: string | null };

function choosePalette({ name, theme }: PaletteSource): DiagramPalette | undefined {
  if (name) return paletteFor(name);
  return theme === 'dark' ? paletteFor('dark') : undefined;
}

function attributeList(attributes: ReadonlyArray<[string, string]>): string {
  return attributes.map(([name, value]) => `${name}="${value}"`).join(', ');
}

/** The graph, node and edge statements that colour a graph after a palette. */
export function paletteStatements(p: DiagramPalette): string {
  return [
    `graph [${attributeList([
      ['bgcolor', p.background],
      ['color', p.primaryBorderColor],
      ['fontcolor', p.primaryTextColor],
    ])}];`,
    `node [${attributeList([
      ['style', 'filled'],
      ['fillcolor', p.primaryColor],
      ['color', p.primaryBorderColor],
      ['fontcolor', p.primaryTextColor],
    ])}];`,
    `edge [${attributeList([
      ['color', p.lineColor],
      ['fontcolor', p.primaryTextColor],
    ])}];`,
  ].join('\n');
}

// A header starts a line and reaches its "{" on that same line; "subgraph" never matches
// because the keyword must stand right after the optional "strict".
const GRAPH_HEADER = /(^|\n)(\s*(?:strict\s+)?(?:digraph|graph)\b[^\n{]*\{)/i;

/** The source with palette statements after the first graph header's brace. */
export function injectGraphvizPalette(
  source: string,
  name: string | null | undefined,
  theme: RenderOptions['theme'],
): { source: string; applied: boolean } {
  const p = choosePalette({ name, theme });
  if (!p) return { source, applied: false };
  const match = GRAPH_HEADER.exec(source);
  if (!match) return { source, applied: false };
  const at = match.index + match[0].length;
  const injected = `${source.slice(0, at)}\n${paletteStatements(p)}${source.slice(at)}`;
  return { source: injected, applied: injected !== source };
}

const DARK_RECOLOURS: Readonly<Record<string, string>> = {
  '#000': '#e2e8f0',
  '#000000': '#e2e8f0',
  black: '#e2e8f0',
  '#fff': '#0f172a',
  '#ffffff': '#0f172a',
  white: '#0f172a',
};

/** Swaps black and white fills and strokes for a dark interface, then marks the SVG. */
export function recolourForDarkTheme(svg: string, theme: RenderOptions['theme']): string {
  if (theme !== 'dark' || hasRootAttribute(svg, 'data-diagram-theme')) return svg;
  const recoloured = svg.replace(
    /((?:fill|stroke)=)(["'])([^"']*)\2/gi,
    (whole, attribute: string, quote: string, value: string) => {
      const replacement = DARK_RECOLOURS[value.toLowerCase()];
      return replacement ? `${attribute}${quote}${replacement}${quote}` : whole;
    },
  );
  return markDarkTheme(recoloured, theme);
}

const GRAPH0_POLYGON =
  /(<g\b[^>]*\bid\s*=\s*(["'])graph0\2[^>]*>[\s\S]*?<polygon\b[^>]*?\bfill\s*=\s*)(["'])([^"']*)\3/i;

/** Paints the named preview background on the graph0 polygon, or as a rectangle. */
export function paintGraphvizBackground(svg: string, name: string | null | undefined): string {
  if (!name || hasDiagramBackground(svg)) return svg;
  const color = backgroundColor(name);
  if (color === undefined) return svg;
  const match = GRAPH0_POLYGON.exec(svg);
  if (!match) return applyBackground(svg, name);
  const [whole, prefix, , quote] = match;
  const painted =
    svg.slice(0, match.index) +
    `${prefix}${quote}${color}${quote}` +
    svg.slice(match.index + whole.length);
  return insertRootAttribute(painted, 'data-diagram-background', name);
}

function mapErrors(output: GraphvizRenderOutput, failureCode: string): DiagramDiagnostic[] {
  const failed = output.status === 'failure';
  return (output.errors ?? []).map((entry) =>
    createDiagnostic(
      failed ? failureCode : DIAGNOSTIC_CODES.GRAPHVIZ_WARNING,
      entry.message,
      LANGUAGE,
      failed ? 'error' : 'warning',
    ),
  );
}

class GraphvizRenderer implements DiagramRenderer {
  readonly language = LANGUAGE;
  initializedAt: number | undefined;
  private readonly runtime: LazyRuntime<GraphvizInstance>;

  constructor(loader: GraphvizLoader) {
    this.runtime = new LazyRuntime(loader);
  }

  async initialize(): Promise<void> {
    this.initializedAt = await timedLoad(() => this.runtime.load());
  }

  async validate(source: string): Promise<DiagramDiagnostic[]> {
    const empty = emptySourceDiagnostics(source, LANGUAGE);
    if (empty.length > 0) return empty;
    try {
      const graphviz = await this.runtime.load();
      const output = graphviz.render(source, { format: 'svg', engine: 'dot' });
      return mapErrors(output, DIAGNOSTIC_CODES.GRAPHVIZ_PARSE_ERROR);
    } catch (failure) {
      return [createDiagnostic(DIAGNOSTIC_CODES.GRAPHVIZ_ERROR, failureMessage(failure), LANGUAGE)];
    }
  }

  render(source: string, options: RenderOptions = {}): Promise<RenderResult> {
    const refused =
      emptySourceFailure(source, LANGUAGE, 'Graphviz source is empty.') ??
      checkUpFront(() => assertNoExternalUrls(source, LANGUAGE, options.allowExternalResources));
    if (refused) return refused;
    const startedAt = performance.now();
    const work = (async () => {
      const graphviz = await this.runtime.load();
      const palette = injectGraphvizPalette(source, options.graphvizTheme, options.theme);
      const output = graphviz.render(palette.source, {
        format: 'svg',
        engine: options.layout || 'dot',
      });
      const diagnostics = mapErrors(output, DIAGNOSTIC_CODES.GRAPHVIZ_RENDER_ERROR);
      if (output.status === 'failure' || !output.output) {
        throw new DiagramError('Graphviz could not render the diagram.', LANGUAGE, diagnostics);
      }
      let svg = options.sanitize === false ? output.output : sanitizeSvg(output.output);
      svg = palette.applied
        ? markDarkTheme(svg, options.theme ?? undefined)
        : recolourForDarkTheme(svg, options.theme);
      svg = paintGraphvizBackground(svg, options.background);
      return svgResult(LANGUAGE, svg, diagnostics, startedAt, this.initializedAt);
    })().catch((failure: unknown) => {
      if (failure instanceof DiagramError) throw failure;
      throw new DiagramError(failureMessage(failure), LANGUAGE, [], failure);
    });
    return withDeadline(work, LANGUAGE, options.timeoutMs ?? DEFAULT_TIMEOUT_MS, options.signal);
  }

  async dispose(): Promise<void> {
    this.runtime.reset();
    this.initializedAt = undefined;
  }
}

/** The Graphviz engine; `loader` replaces the packaged Viz.js instance (tests). */
export function createGraphvizRenderer(loader: GraphvizLoader = loadGraphviz): DiagramRenderer {
  return new GraphvizRenderer(loader);
}
