import mermaid from 'mermaid';
import { describe, expect, it } from 'vitest';
import { DIAGRAM_TEMPLATES } from '../../workspace/templates';
import { DiagramError } from '../errors';
import type { RenderOptions } from '../types';
import { createMermaidRenderer, type MermaidApi } from './mermaid';

/** The real Mermaid, recording configurations and ids. */
function recordingMermaid() {
  const configs: Array<Record<string, unknown>> = [];
  const ids: string[] = [];
  const api: MermaidApi = {
    initialize(config) {
      configs.push(config);
      mermaid.initialize(config);
    },
    parse: (source, options) => mermaid.parse(source, options),
    render(id, source) {
      ids.push(id);
      return mermaid.render(id, source);
    },
  };
  return { configs, ids, engine: createMermaidRenderer(async () => api) };
}

const parse = (svg: string) => new DOMParser().parseFromString(svg, 'image/svg+xml');

describe('Mermaid engine', () => {
  it.each(DIAGRAM_TEMPLATES.filter((t) => t.language === 'mermaid').map((t) => [t.id, t.source]))(
    'renders the %s template to sanitised, well-formed SVG',
    async (_id, source) => {
      const { engine } = recordingMermaid();
      const result = await engine.render(source, { background: 'white' });
      const doc = parse(result.svg);
      expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
      expect(doc.getElementsByTagName('foreignObject')).toHaveLength(0);
      expect(doc.getElementsByTagName('text').length).toBeGreaterThan(0);
      expect(doc.querySelector('rect[data-diagram-background="white"]')?.getAttribute('fill')).toBe(
        '#ffffff',
      );
      expect(result).toMatchObject({ language: 'mermaid', format: 'svg', diagnostics: [] });
      expect(result.metrics.durationMs).toBeGreaterThan(0);
    },
  );

  it.each<[RenderOptions, Record<string, unknown>, 'none' | 'light palette' | 'dark palette']>([
    [{ mermaidTheme: 'midnight' }, { theme: 'base' }, 'dark palette'],
    [{ mermaidTheme: 'forest' }, { theme: 'forest' }, 'none'],
    [{ theme: 'dark' }, { theme: 'dark' }, 'none'],
    [{ theme: 'light' }, { theme: 'default' }, 'none'],
    [
      { mermaidTheme: 'mint', fontFamily: 'serif' },
      { theme: 'base', fontFamily: 'serif' },
      'light palette',
    ],
  ])(
    'initialises Mermaid for %o with %o and %s variables',
    async (options, expected, variables) => {
      const { configs, engine } = recordingMermaid();
      await engine.render('flowchart TD\n  A --> B', options);
      const config = configs.at(-1)!;
      expect(config).toMatchObject({
        startOnLoad: false,
        securityLevel: 'strict',
        suppressErrorRendering: true,
        htmlLabels: false,
        ...expected,
      });
      const themeVariables = config.themeVariables as Record<string, unknown> | undefined;
      if (variables === 'none') expect(themeVariables).toBeUndefined();
      if (variables === 'light palette') {
        expect(Object.keys(themeVariables ?? {})).toHaveLength(9);
        expect(themeVariables).not.toHaveProperty('background');
      }
      if (variables === 'dark palette') {
        expect(themeVariables).toMatchObject({
          darkMode: true,
          background: '#0f172a',
          primaryColor: '#1e293b',
        });
      }
    },
  );

  it('gives two quick renders different ids', async () => {
    const { ids, engine } = recordingMermaid();
    await Promise.all([
      engine.render('flowchart LR\n  A-->B'),
      engine.render('flowchart LR\n  C-->D'),
    ]);
    expect(ids).toHaveLength(2);
    expect(ids[0]).not.toBe(ids[1]);
    expect(ids[0]).toMatch(/^diagram-core-mermaid-\d+-\d+$/);
  });

  it('refuses a click URL before Mermaid is called', async () => {
    const { configs, engine } = recordingMermaid();
    const failure = (await engine
      .render('flowchart TD\n  A-->B\n  click A "https://example.test" _blank')
      .catch((e) => e)) as DiagramError;
    expect(failure.diagnostics[0].code).toBe('EXTERNAL_RESOURCE_BLOCKED');
    expect(configs).toHaveLength(0);
  });

  it('maps failures to the right codes and messages', async () => {
    const { engine } = recordingMermaid();
    const empty = (await engine.render(' \n').catch((e) => e)) as DiagramError;
    expect(empty.message).toBe('Mermaid source is empty.');
    expect(empty.diagnostics[0].code).toBe('EMPTY_SOURCE');
    const syntax = (await engine.render('flowchart TD\n  A -->').catch((e) => e)) as DiagramError;
    expect(syntax).toBeInstanceOf(DiagramError);
    expect(syntax.diagnostics[0]).toMatchObject({
      code: 'MERMAID_RENDER_ERROR',
      engine: 'mermaid',
    });
    expect(syntax.diagnostics[0].message).toBe(syntax.message);
    expect(syntax.cause).toBeDefined();
  });

  it('validates', async () => {
    const { engine } = recordingMermaid();
    expect(await engine.validate('flowchart TD\n  A --> B')).toEqual([]);
    expect(await engine.validate('flowchart TD\n  A -->')).toEqual([
      {
        severity: 'error',
        code: 'MERMAID_PARSE_ERROR',
        message: 'Invalid Mermaid syntax.',
        engine: 'mermaid',
      },
    ]);
  });
});
