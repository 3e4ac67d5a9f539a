// The source editor in a real browser engine with the real editor library and its worker.
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { loadMonaco, type Monaco } from './monacoSetup';
import { SourceEditor, type SourceEditorProps } from './SourceEditor';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A colour-scheme query the test can flip, standing in for the system setting. */
class SchemeQuery extends EventTarget {
  matches = false;
  readonly media = '(prefers-color-scheme: dark)';
  flip(dark: boolean) {
    this.matches = dark;
    this.dispatchEvent(new Event('change'));
  }
}

let monaco: Monaco;
let container: HTMLDivElement;
let root: Root;
let reported: string[];
let props: SourceEditorProps;
let scheme: SchemeQuery;
const realMatchMedia = window.matchMedia;

beforeAll(async () => {
  monaco = await loadMonaco();
  // Disposing an editor cancels its pending delayed work with a rejected "Canceled"
  // promise that the library leaves unhandled; it is not a failure of the editor.
  window.addEventListener('unhandledrejection', (event) => {
    if ((event.reason as Error | undefined)?.name === 'Canceled') event.preventDefault();
  });
});

beforeEach(() => {
  scheme = new SchemeQuery();
  window.matchMedia = ((query: string) =>
    query === scheme.media ? scheme : realMatchMedia.call(window, query)) as typeof matchMedia;
  container = document.createElement('div');
  container.style.height = '300px';
  document.body.append(container);
  root = createRoot(container);
  reported = [];
  props = {
    documentId: 'document-1',
    language: 'mermaid',
    value: 'flowchart TD\n  A --> B',
    theme: 'light',
    fontSize: 14,
    onChange: (text) => reported.push(text),
  };
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  window.matchMedia = realMatchMedia;
});

async function show(next: Partial<SourceEditorProps> = {}) {
  props = { ...props, ...next };
  await act(async () => root.render(createElement(SourceEditor, props)));
}

function onlyEditor() {
  const editors = monaco.editor.getEditors();
  expect(editors).toHaveLength(1);
  return editors[0];
}

const editorClasses = () => container.querySelector('.monaco-editor')?.className ?? '';

describe('SourceEditor', () => {
  it('puts each document in its own markdown model and names it by id and extension', async () => {
    await show({ documentId: 'file:C:\\x.mmd' });
    const model = onlyEditor().getModel()!;
    expect(model.uri.toString()).toBe('inmemory://driftlantern/file%3AC%3A%5Cx.mmd.mmd');
    expect(model.getLanguageId()).toBe('markdown');
    expect(model.getValue()).toBe(props.value);
    expect(onlyEditor().getOption(monaco.editor.EditorOption.ariaLabel)).toBe(
      'Mermaid source editor',
    );

    await show({ documentId: 'document-2', language: 'plantuml', value: '@startuml\n@enduml' });
    const next = onlyEditor();
    expect(model.isDisposed()).toBe(true);
    expect(next.getModel()!.uri.toString()).toBe('inmemory://driftlantern/document-2.puml');
    expect(next.getOption(monaco.editor.EditorOption.ariaLabel)).toBe('PlantUML source editor');
    expect(next.getModel()!.canUndo()).toBe(false);
  });

  it('reports user edits in full, applies outside text as one silent undoable edit', async () => {
    await show();
    const editor = onlyEditor();
    editor.setPosition({ lineNumber: 2, column: 10 });
    editor.trigger('keyboard', 'type', { text: ' --> C' });
    expect(reported.at(-1)).toBe('flowchart TD\n  A --> B --> C');

    await show({ value: reported.at(-1)! }); // the workspace echoing the edit back
    reported.length = 0;
    await show({ value: 'flowchart LR\n  X --> Y\n  Y --> Z' }); // e.g. assistant output
    expect(editor.getValue()).toBe('flowchart LR\n  X --> Y\n  Y --> Z');
    expect(reported).toEqual([]);
    expect(onlyEditor()).toBe(editor);

    editor.trigger('keyboard', 'undo', null);
    expect(editor.getValue()).toBe('flowchart TD\n  A --> B --> C');
    expect(reported).toEqual(['flowchart TD\n  A --> B --> C']);
  });

  it('changes font size and theme on the same editor and follows the system scheme', async () => {
    await show();
    const editor = onlyEditor();
    expect(editorClasses()).toMatch(/\bvs\b/);

    await show({ fontSize: 19, theme: 'dark' });
    expect(onlyEditor()).toBe(editor);
    expect(editor.getOption(monaco.editor.EditorOption.fontSize)).toBe(19);
    expect(editorClasses()).toMatch(/\bvs-dark\b/);

    await show({ theme: 'system' });
    expect(editorClasses()).not.toMatch(/\bvs-dark\b/);
    await act(async () => scheme.flip(true));
    expect(editorClasses()).toMatch(/\bvs-dark\b/);
    await act(async () => scheme.flip(false));
    expect(editorClasses()).not.toMatch(/\bvs-dark\b/);
  });

  it('keeps the fixed options: no minimap, word wrap, no scrolling past the end, top padding', async () => {
    await show();
    const editor = onlyEditor();
    const { EditorOption } = monaco.editor;
    expect(editor.getOption(EditorOption.minimap).enabled).toBe(false);
    expect(editor.getOption(EditorOption.wordWrap)).toBe('on');
    expect(editor.getOption(EditorOption.scrollBeyondLastLine)).toBe(false);
    expect(editor.getOption(EditorOption.automaticLayout)).toBe(true);
    expect(editor.getOption(EditorOption.padding).top).toBe(16);
  });
});
