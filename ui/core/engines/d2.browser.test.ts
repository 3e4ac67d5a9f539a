import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DIAGRAM_TEMPLATES } from '../../workspace/templates';
import { DiagramError } from '../errors';
import { createD2Renderer, d2OptionsRecord, type D2Runtime } from './d2';
import { D2Client } from './d2Client';

// One real worker for the file: starting D2's wasm takes seconds.
let client: D2Client;
beforeAll(async () => {
  client = new D2Client();
  await client.ready;
}, 60000);
afterAll(() => client.worker.terminate());

/** The real worker client, recording compile and render options; terminate is counted, not done. */
function recordingD2() {
  const compiled: Array<Record<string, unknown>> = [];
  const rendered: Array<Record<string, unknown>> = [];
  let terminated = 0;
  const runtime: D2Runtime = {
    compile(source, options) {
      compiled.push(options);
      return client.compile(source, options);
    },
    render(diagram, options) {
      rendered.push(options);
      return client.render(diagram, options);
    },
    worker: { terminate: () => void terminated++ },
  };
  let loads = 0;
  const engine = createD2Renderer(async () => {
    loads++;
    return runtime;
  });
  return { compiled, rendered, engine, terminated: () => terminated, loads: () => loads };
}

const parse = (svg: string) => new DOMParser().parseFromString(svg, 'image/svg+xml');

describe('D2 options record', () => {
  it.each([
    [{ theme: 'dark' }, { themeID: 200 }],
    [{ theme: 'light' }, { themeID: 0 }],
    [{ theme: 'dark', themeId: 0 }, { themeID: 0 }],
    [{ d2Theme: 'terminal' }, { themeID: 300 }],
    [{ d2Theme: 'terminal', themeId: 4 }, { themeID: 4 }],
    [{ d2Theme: 'nosuch', theme: 'dark' }, {}],
    [
      { darkThemeId: 200, pad: 0, scale: 1 },
      { themeID: 0, darkThemeID: 200, pad: 0, scale: 1 },
    ],
  ])('%o gives %o', (options, expected) => {
    expect(d2OptionsRecord(options)).toEqual({
      layout: 'dagre',
      sketch: false,
      noXMLTag: true,
      ...expected,
    });
  });
});

describe('D2 engine', () => {
  it.each(DIAGRAM_TEMPLATES.filter((t) => t.language === 'd2').map((t) => [t.id, t.source]))(
    'renders the %s template to sanitised SVG without an XML declaration',
    async (_id, source) => {
      const { engine } = recordingD2();
      const result = await engine.render(source, { background: 'dark', theme: 'light' });
      expect(result.svg.startsWith('<svg')).toBe(true);
      const doc = parse(result.svg);
      expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
      expect(doc.querySelector('rect[data-diagram-background="dark"]')).not.toBeNull();
      expect(result).toMatchObject({ language: 'd2', format: 'svg', diagnostics: [] });
    },
  );

  it('sends elk and sketch to both compile and render, the record winning over compiled options', async () => {
    const { compiled, rendered, engine } = recordingD2();
    await engine.render('vars: { d2-config: { pad: 7 } }\na -> b', {
      layout: 'elk',
      sketch: true,
      themeId: 0,
      darkThemeId: 200,
    });
    const expected = { layout: 'elk', sketch: true, themeID: 0, darkThemeID: 200, noXMLTag: true };
    expect(compiled[0]).toEqual(expected);
    expect(rendered[0]).toMatchObject(expected);
  });

  it('reports D2 syntax errors with D2 message unchanged', async () => {
    const { engine } = recordingD2();
    const failure = (await engine.render('a -> {').catch((e) => e)) as DiagramError;
    expect(failure).toBeInstanceOf(DiagramError);
    expect(failure.diagnostics[0]).toMatchObject({ code: 'D2_RENDER_ERROR', engine: 'd2' });
    expect(failure.diagnostics[0].message).toBe(failure.message);
    expect(failure.message.length).toBeGreaterThan(0);
    expect((await engine.validate('a -> {'))[0].code).toBe('D2_COMPILE_ERROR');
    expect(await engine.validate('a -> b')).toEqual([]);
  });

  it.each([
    ['empty source', '\n', 'EMPTY_SOURCE'],
    ['an icon URL', 'a: { icon: https://example.test/i.svg }', 'EXTERNAL_RESOURCE_BLOCKED'],
  ])('refuses %s before D2 is called', async (_name, source, code) => {
    const { compiled, engine } = recordingD2();
    const failure = (await engine.render(source).catch((e) => e)) as DiagramError;
    expect(failure.diagnostics[0].code).toBe(code);
    expect(compiled).toHaveLength(0);
  });

  it('serves concurrent requests each with its own answer', async () => {
    const sources = ['first -> second', 'third -> fourth', 'fifth'];
    const results = await Promise.all(sources.map((s) => client.compile(s, {})));
    const labels = results.map((r) => JSON.stringify(r.diagram));
    sources.forEach((source, i) => expect(labels[i]).toContain(source.split(' ')[0]));
  });

  it('disposes only after the running render settled, then starts afresh', async () => {
    const { engine, terminated, loads } = recordingD2();
    await engine.initialize();
    const running = engine.render('x -> y');
    let renderSettled = false;
    void running.then(() => (renderSettled = true));
    await engine.dispose();
    expect(renderSettled).toBe(true);
    expect(terminated()).toBe(1);
    expect(engine.initializedAt).toBeUndefined();
    await engine.render('x -> z');
    expect(loads()).toBe(2);
  });
});
