import { beforeAll, describe, expect, it } from 'vitest';
import { DIAGRAM_TEMPLATES } from '../../workspace/templates';
import { DiagramError } from '../errors';
import { createPlantumlRenderer, skinparamLines } from './plantuml';
import { paletteFor } from '../palettes';
import { loadPlantumlRuntime, type PlantumlModule } from './plantumlRuntime';

/** The real PlantUML runtime, recording the lines and options it receives. */
function recordingPlantuml() {
  const calls: Array<{ lines: string[]; dark: boolean }> = [];
  const loader = async (): Promise<PlantumlModule> => {
    const runtime = await loadPlantumlRuntime();
    return {
      renderToString(lines, onSuccess, onError, options) {
        calls.push({ lines, dark: options.dark });
        runtime.renderToString(lines, onSuccess, onError, options);
      },
    };
  };
  return { calls, engine: createPlantumlRenderer(loader) };
}

const template = DIAGRAM_TEMPLATES.find((t) => t.language === 'plantuml')!;
const parse = (svg: string) => new DOMParser().parseFromString(svg, 'image/svg+xml');
const failureOf = (promise: Promise<unknown>) =>
  promise.then(
    () => undefined,
    (e: unknown) => e as DiagramError,
  );

describe('PlantUML engine', () => {
  // The first load is slow in the dev server; renders must not pay it inside their limit.
  beforeAll(() => loadPlantumlRuntime(), 60000);

  it('renders the template to sanitised SVG', async () => {
    const { engine } = recordingPlantuml();
    const result = await engine.render(template.source, {});
    const doc = parse(result.svg);
    expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
    expect(doc.documentElement.textContent).toContain('Render dashboard');
    expect(result).toMatchObject({ language: 'plantuml', format: 'svg', diagnostics: [] });
  });

  it('puts the skinparam lines right after the start line and drops carriage returns', async () => {
    const { calls, engine } = recordingPlantuml();
    await engine.render('@startuml\r\nA -> B\r\n@enduml', {
      plantumlTheme: 'ocean',
      theme: 'light',
    });
    const expected = ['@startuml', ...skinparamLines(paletteFor('ocean')!), 'A -> B', '@enduml'];
    expect(calls[0]).toEqual({ lines: expected, dark: false });
    expect(calls[0].lines[1]).toBe('skinparam BackgroundColor #ffffff');
  });

  it('sets dark whatever the palette, and paints the palette canvas unless a background is named', async () => {
    const { calls, engine } = recordingPlantuml();
    const source = '@startuml\nA -> B\n@enduml';
    const canvas = await engine.render(source, { plantumlTheme: 'midnight', theme: 'dark' });
    expect(calls[0].dark).toBe(true);
    expect(
      parse(canvas.svg)
        .querySelector('rect[data-diagram-background="palette"]')
        ?.getAttribute('fill'),
    ).toBe('#0f172a');
    const white = await engine.render(source, { plantumlTheme: 'midnight', background: 'white' });
    const rects = parse(white.svg).querySelectorAll('rect[data-diagram-background]');
    expect([...rects].map((r) => r.getAttribute('data-diagram-background'))).toEqual(['white']);
  });

  it('renders without a start word, with a warning and no skinparam lines', async () => {
    const { calls, engine } = recordingPlantuml();
    const result = await engine.render('A -> B', { plantumlTheme: 'ocean' });
    expect(calls[0].lines).toEqual(['A -> B']);
    expect(result.diagnostics).toEqual([
      {
        severity: 'warning',
        code: 'MISSING_START',
        message: 'PlantUML source should contain an @start directive.',
        engine: 'plantuml',
      },
    ]);
  });

  it.each([
    ['empty source', '  ', 'EMPTY_SOURCE'],
    ['no end word', '@startuml\nA -> B', 'MISSING_END'],
    [
      'remote include',
      '@startuml\n!include https://example.test/x.puml\n@enduml',
      'REMOTE_INCLUDE_BLOCKED',
    ],
    [
      'scheme-relative include',
      '@startuml\n  !includeurl //example.test/x.puml\n@enduml',
      'REMOTE_INCLUDE_BLOCKED',
    ],
  ])('refuses %s before PlantUML is called', async (_name, source, code) => {
    const { calls, engine } = recordingPlantuml();
    const failure = await failureOf(engine.render(source, {}));
    expect(failure?.message).toBe('Invalid PlantUML source.');
    expect(failure?.diagnostics.map((d) => d.code)).toContain(code);
    expect(calls).toHaveLength(0);
  });

  it('refuses a URL elsewhere unless remote includes are allowed', async () => {
    const { calls, engine } = recordingPlantuml();
    const source = '@startuml\nA -> B : see http://example.test\n@enduml';
    const failure = await failureOf(engine.render(source, {}));
    expect(failure?.diagnostics[0].code).toBe('EXTERNAL_RESOURCE_BLOCKED');
    expect(calls).toHaveLength(0);
    await engine.render(source, { allowRemoteIncludes: true });
    expect(calls).toHaveLength(1);
  });

  it('lets a local include through the remote include test', async () => {
    const { engine } = recordingPlantuml();
    const failure = await failureOf(
      engine.render('@startuml\n!include local.puml\nA -> B\n@enduml', {}),
    );
    expect(failure?.diagnostics.map((d) => d.code) ?? []).not.toContain('REMOTE_INCLUDE_BLOCKED');
  });

  it('uses the bundled themes offline', async () => {
    const { engine } = recordingPlantuml();
    const result = await engine.render('@startuml\n!theme cerulean\nA -> B\n@enduml', {});
    expect(result.svg).not.toMatch(/could not be loaded|Cannot load theme/i);
    expect('PLANTUML_THEMES' in globalThis).toBe(true);
  });

  it('maps a PlantUML error report to PLANTUML_RENDER_ERROR', async () => {
    const { engine } = recordingPlantuml();
    const outcome = await engine.render('@startuml\nthis is not plantuml ((\n@enduml', {}).then(
      (r) => r,
      (e: unknown) => e,
    );
    // PlantUML draws most syntax errors as a picture; a reported error carries its message.
    if (outcome instanceof DiagramError) {
      expect(outcome.diagnostics[0].code).toBe('PLANTUML_RENDER_ERROR');
      expect(outcome.diagnostics[0].message).toBe(outcome.message);
    } else {
      expect(
        parse((outcome as { svg: string }).svg).getElementsByTagName('parsererror'),
      ).toHaveLength(0);
    }
  });
});
