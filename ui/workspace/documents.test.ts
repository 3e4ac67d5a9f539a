import { describe, expect, it } from 'vitest';
import {
  createDefaultDocument,
  detectLanguage,
  documentNameFromPath,
  languageExtension,
  languageLabel,
} from './documents';

describe('language table', () => {
  it.each([
    ['flow.gv', 'graphviz'],
    ['C:\\diagrams\\flow.gv', 'graphviz'],
    ['notes.md', 'mermaid'],
    ['README', 'mermaid'],
    ['x.PUML', 'plantuml'],
    ['/home/a/b.plantuml', 'plantuml'],
    ['a.uml', 'plantuml'],
    ['arch.d2', 'd2'],
    ['graph.dot', 'graphviz'],
    ['/dir.d2/notes', 'mermaid'],
    ['file.toString', 'mermaid'],
    ['file.constructor', 'mermaid'],
  ])('detectLanguage(%s) is %s', (path, language) => {
    expect(detectLanguage(path)).toBe(language);
  });

  it('falls back for unknown values', () => {
    expect(languageLabel('d2')).toBe('D2');
    expect(languageLabel('lisp')).toBe('lisp');
    expect(languageExtension('plantuml')).toBe('puml');
    expect(languageExtension('lisp')).toBe('txt');
  });

  it.each([
    ['C:\\diagrams\\flow.gv', 'flow.gv'],
    ['/home/me/arch.d2', 'arch.d2'],
    ['/home/me/', 'diagram.mmd'],
    ['plain', 'plain'],
  ])('documentNameFromPath(%s) is %s', (path, name) => {
    expect(documentNameFromPath(path)).toBe(name);
  });
});

describe('starter documents', () => {
  it('are clean untitled records with the starter source, without a final line break', () => {
    const graphviz = createDefaultDocument('graphviz');
    expect(graphviz).toMatchObject({ name: 'Untitled.dot', language: 'graphviz', dirty: false });
    expect(graphviz.path).toBeUndefined();
    expect(graphviz.source.split('\n')).toEqual([
      'digraph Driftlantern {',
      '  rankdir=LR;',
      '  node [shape=box, style=rounded];',
      '  Editor -> Renderer [label="source"];',
      '  Renderer -> Preview [label="SVG"];',
      '  Preview -> Export [label="SVG / PNG"];',
      '}',
    ]);
    const d2 = createDefaultDocument('d2').source;
    expect(d2).toBe(
      'direction: right\n\neditor: Edit D2\npreview: Local preview\nexport: Export SVG / PNG\n\neditor -> preview -> export',
    );
    const mermaid = createDefaultDocument();
    expect(mermaid.name).toBe('Untitled.mmd');
    expect(mermaid.source.endsWith('  A --> H[Linux]')).toBe(true);
    expect(createDefaultDocument('plantuml').source.split('\n').slice(-2)).toEqual([
      'Renderer --> User: Preview / export',
      '@enduml',
    ]);
  });
});
