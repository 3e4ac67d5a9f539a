// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DiagramError, createDiagnostic } from '../core/errors';
import type { RenderOptions, RenderResult } from '../core/types';
import { PreviewPane, type PreviewPaneProps, type PreviewRenderer } from './PreviewPane';
import { defaultSettings } from './settings';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface PendingRender {
  language: string;
  source: string;
  options: RenderOptions;
  resolve(svg: string): void;
  reject(failure: unknown): void;
}

/** A core whose renders finish only when the test says so, in any order. */
class ControlledCore implements PreviewRenderer {
  readonly renders: PendingRender[] = [];
  render(language: string, source: string, options: RenderOptions = {}): Promise<RenderResult> {
    return new Promise((resolve, reject) => {
      this.renders.push({
        language,
        source,
        options,
        resolve: (svg) =>
          resolve({ language, format: 'svg', svg, diagnostics: [], metrics: { durationMs: 1 } }),
        reject,
      });
    });
  }
  last(): PendingRender {
    return this.renders[this.renders.length - 1];
  }
}

let container: HTMLDivElement;
let root: Root;
let core: ControlledCore;
let reports: string[];
let props: PreviewPaneProps;

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  core = new ControlledCore();
  reports = [];
  props = {
    source: 'graph TD; A-->B',
    language: 'mermaid',
    settings: defaultSettings(),
    background: 'white',
    renderNonce: 0,
    onSvg: (svg) => reports.push(`svg:${svg}`),
    onError: (text) => reports.push(`error:${text}`),
    renderer: core,
  };
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

async function show(next: Partial<PreviewPaneProps> = {}) {
  props = { ...props, ...next };
  await act(async () => root.render(<PreviewPane {...props} />));
}

async function settle(action: () => void) {
  await act(async () => action());
}

const sheet = () => container.querySelector<HTMLElement>('.preview-sheet');

describe('PreviewPane', () => {
  it('shows only the newest render when an older one finishes later', async () => {
    await show({ source: 'graph TD; A' });
    await show({ source: 'graph TD; AB' });
    const [older, newer] = core.renders;
    expect(older.options.signal?.aborted).toBe(true);

    await settle(() => newer.resolve('<svg id="newer"></svg>'));
    await settle(() => older.resolve('<svg id="older"></svg>'));

    expect(sheet()?.innerHTML).toBe('<svg id="newer"></svg>');
    expect(reports).toEqual([
      'svg:',
      'error:null',
      'svg:',
      'error:null',
      'svg:<svg id="newer"></svg>',
    ]);
  });

  it('swallows the failure of an abandoned render', async () => {
    await show({ source: 'a' });
    await show({ source: 'b' });
    await settle(() => core.renders[0].reject(new Error('Rendering was aborted.')));
    expect(container.querySelector('.render-error')).toBeNull();
    expect(reports.filter((r) => r.startsWith('error:') && r !== 'error:null')).toEqual([]);
  });

  it('shows and reports one diagnostic message per line under "Render error"', async () => {
    await show();
    const failure = new DiagramError('Graphviz failed.', 'graphviz', [
      createDiagnostic('GRAPHVIZ_PARSE_ERROR', 'syntax error in line 1', 'graphviz'),
      createDiagnostic('GRAPHVIZ_WARNING', '', 'graphviz', 'warning'),
      createDiagnostic('GRAPHVIZ_PARSE_ERROR', "near '}'", 'graphviz'),
    ]);
    await settle(() => core.last().reject(failure));

    const error = container.querySelector('.render-error');
    expect(error?.querySelector('strong')?.textContent).toBe('Render error');
    expect(error?.querySelector('pre')?.textContent).toBe("syntax error in line 1\nnear '}'");
    expect(container.querySelector('.preview-canvas')).toBeNull();
    expect(reports.at(-1)).toBe("error:syntax error in line 1\nnear '}'");
  });

  it.each([
    ['gray', 'rgb(107, 114, 128)'],
    ['dark', 'rgb(11, 18, 32)'],
    ['no-such-background', 'rgb(255, 255, 255)'],
  ])('colours canvas and sheet for background %s', async (background, colour) => {
    await show({ background });
    await settle(() => core.last().resolve('<svg></svg>'));
    expect(container.querySelector<HTMLElement>('.preview-canvas')?.style.backgroundColor).toBe(
      colour,
    );
    expect(sheet()?.style.backgroundColor).toBe(colour);
  });

  it('renders again for any new settings record or nonce, not for a re-render with equal inputs', async () => {
    await show();
    await show({ ...props }); // same values: no new render
    expect(core.renders).toHaveLength(1);

    await show({ settings: { ...props.settings, fontSize: 19 } });
    await show({ renderNonce: 1 });
    await show({ language: 'graphviz', settings: { ...props.settings, mermaidTheme: 'ocean' } });
    expect(core.renders).toHaveLength(4);
    expect(core.last().language).toBe('graphviz');
    expect(core.last().options).toMatchObject({ graphvizTheme: 'ocean', sanitize: true });
  });

  it('abandons the running render when it is removed', async () => {
    await show();
    act(() => root.unmount());
    expect(core.last().options.signal?.aborted).toBe(true);
    root = createRoot(container); // for afterEach
  });
});
