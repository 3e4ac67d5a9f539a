import { instance } from '@viz-js/viz';
import { describe, expect, it } from 'vitest';
import { DIAGRAM_TEMPLATES } from '../../workspace/templates';
import { DiagramError } from '../errors';
import { createGraphvizRenderer, type GraphvizInstance } from './graphviz';

/** The real Viz.js instance, recording what the engine hands to it. */
function recordingGraphviz() {
  const calls: Array<{ source: string; engine: string }> = [];
  const loader = async (): Promise<GraphvizInstance> => {
    const viz = await instance();
    return {
      render(source, options) {
        calls.push({ source, engine: options.engine });
        return viz.render(source, options);
      },
    };
  };
  return { calls, engine: createGraphvizRenderer(loader) };
}

const template = DIAGRAM_TEMPLATES.find((t) => t.language === 'graphviz')!;
const parse = (svg: string) => new DOMParser().parseFromString(svg, 'image/svg+xml');

describe('Graphviz engine', () => {
  it('renders the template to sanitised SVG with the background on the graph0 polygon', async () => {
    const { engine } = recordingGraphviz();
    const result = await engine.render(template.source, { background: 'gray', theme: 'light' });
    expect(result).toMatchObject({ language: 'graphviz', format: 'svg', diagnostics: [] });
    const doc = parse(result.svg);
    expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
    expect(doc.documentElement.getAttribute('data-diagram-background')).toBe('gray');
    expect(doc.querySelector('g#graph0 > polygon')?.getAttribute('fill')).toBe('#6b7280');
    expect(doc.querySelectorAll('rect[data-diagram-background]')).toHaveLength(0);
  });

  it('returns Graphviz own text when sanitising is switched off', async () => {
    const { engine } = recordingGraphviz();
    const raw = await engine.render('digraph { a }', { sanitize: false });
    const clean = await engine.render('digraph { a }', {});
    expect(raw.svg).toContain('<!DOCTYPE svg');
    expect(clean.svg).not.toContain('<!DOCTYPE');
  });

  it('writes the palette statements right after the first header brace', async () => {
    const { calls, engine } = recordingGraphviz();
    await engine.render('digraph G {\n  subgraph cluster_a { a }\n  a -> b\n}', {
      graphvizTheme: 'mint',
    });
    expect(calls[0].source).toBe(
      'digraph G {\n' +
        'graph [bgcolor="#ffffff", color="#16a34a", fontcolor="#14532d"];\n' +
        'node [style="filled", fillcolor="#dcfce7", color="#16a34a", fontcolor="#14532d"];\n' +
        'edge [color="#22c55e", fontcolor="#14532d"];\n' +
        '  subgraph cluster_a { a }\n  a -> b\n}',
    );
  });

  it.each([
    ['strict header', 'strict graph G { a -- b }', true],
    ['header after blank lines', '\n\n  DiGraph G { a }', true],
    ['brace on the next line', 'digraph G\n{ a -> b }', false],
    ['comment before the header', '/* c */ digraph G { a }', false],
  ])('palette with %s: applied=%s', async (_name, source, applied) => {
    const { calls, engine } = recordingGraphviz();
    const result = await engine.render(source, { graphvizTheme: 'ocean', theme: 'dark' });
    expect(calls[0].source.includes('fillcolor="#e0f2fe"')).toBe(applied);
    expect(result.svg).toContain('data-diagram-theme="dark"');
    // Recolouring happens only when no palette was applied.
    expect(/fill="#0f172a"/.test(result.svg)).toBe(!applied);
  });

  it('recolours black and white for a dark interface without a palette', async () => {
    const { engine } = recordingGraphviz();
    const { svg } = await engine.render('digraph G\n{ a -> b }', { theme: 'dark' });
    expect(svg).not.toMatch(/(fill|stroke)="(black|white|#000000|#ffffff)"/i);
    expect(svg).toContain('stroke="#e2e8f0"');
    expect(svg).toContain('data-diagram-theme="dark"');
  });

  it('reports syntax errors per Graphviz message and warnings on success', async () => {
    const { engine } = recordingGraphviz();
    const failure = await engine.render('digraph { a -> }').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(DiagramError);
    expect((failure as DiagramError).message).toBe('Graphviz could not render the diagram.');
    expect((failure as DiagramError).diagnostics.length).toBeGreaterThan(0);
    for (const d of (failure as DiagramError).diagnostics) {
      expect(d).toMatchObject({
        severity: 'error',
        code: 'GRAPHVIZ_RENDER_ERROR',
        engine: 'graphviz',
      });
    }
    const warned = await engine.render('digraph { a [shape=nosuchshape] }');
    expect(warned.diagnostics[0]).toMatchObject({ severity: 'warning', code: 'GRAPHVIZ_WARNING' });
  });

  it('fails an unknown layout engine with Graphviz message', async () => {
    const { engine } = recordingGraphviz();
    const failure = (await engine
      .render('digraph { a }', { layout: 'nosuch' })
      .catch((e) => e)) as DiagramError;
    expect(failure).toBeInstanceOf(DiagramError);
    expect(failure.message).not.toBe('');
  });

  it('refuses a URL before Graphviz is called', async () => {
    const { calls, engine } = recordingGraphviz();
    const failure = (await engine
      .render('digraph { a [URL="https://example.test/x"] }')
      .catch((e) => e)) as DiagramError;
    expect(failure.diagnostics[0].code).toBe('EXTERNAL_RESOURCE_BLOCKED');
    expect(calls).toHaveLength(0);
  });

  it('validates with parse codes', async () => {
    const { engine } = recordingGraphviz();
    expect(await engine.validate('digraph { a -> b }')).toEqual([]);
    const [first] = await engine.validate('digraph { a -> }');
    expect(first).toMatchObject({ severity: 'error', code: 'GRAPHVIZ_PARSE_ERROR' });
    expect((await engine.validate('  '))[0].code).toBe('EMPTY_SOURCE');
  });
});
