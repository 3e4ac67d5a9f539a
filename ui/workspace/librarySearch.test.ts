import { describe, expect, it } from 'vitest';
import {
  currentRowSelected,
  displayName,
  libraryView,
  templateRowSelected,
  type CurrentDocumentInfo,
} from './librarySearch';
import { DIAGRAM_TEMPLATES } from './templates';

const untitledMermaid: CurrentDocumentInfo = { name: 'Untitled.mmd', language: 'mermaid' };
const d2Document: CurrentDocumentInfo = { name: 'Untitled.d2', language: 'd2' };

describe('libraryView', () => {
  it.each([
    {
      search: '',
      current: untitledMermaid,
      shown: true,
      names: DIAGRAM_TEMPLATES.map((t) => t.name),
      footer: '10 diagrams',
    },
    {
      search: '  SEQUENCE ',
      current: untitledMermaid,
      shown: false,
      names: ['API Sequence', 'Request Sequence', 'Service Sequence'],
      footer: '3 matching',
    },
    { search: 'current', current: untitledMermaid, shown: true, names: [], footer: '1 matching' },
    { search: 'current', current: d2Document, shown: true, names: [], footer: '1 matching' },
    {
      search: 'd2',
      current: d2Document,
      shown: true,
      names: ['System Architecture', 'Request Sequence', 'Data Model'],
      footer: '4 matching',
    },
    {
      search: 'd2',
      current: untitledMermaid,
      shown: false,
      names: ['System Architecture', 'Request Sequence', 'Data Model'],
      footer: '3 matching',
    },
    // The current document matches on its full name, extension included.
    { search: '.mmd', current: untitledMermaid, shown: true, names: [], footer: '1 matching' },
    {
      search: 'database',
      current: untitledMermaid,
      shown: false,
      names: ['Data Model'],
      footer: '1 matching',
    },
    { search: 'zzz', current: untitledMermaid, shown: false, names: [], footer: '0 matching' },
  ])('"$search" for $current.name', ({ search, current, shown, names, footer }) => {
    const view = libraryView(search, current);
    expect(view.currentShown).toBe(shown);
    expect(view.templates.map((t) => t.name)).toEqual(names);
    expect(view.footerCount).toBe(footer);
    expect(view.empty).toBe(!shown && names.length === 0);
  });
});

describe('displayName', () => {
  it.each([
    ['flow.GV', 'flow'],
    ['flow.gv', 'flow'],
    ['Untitled.mmd', 'Untitled'],
    ['a.b.plantuml', 'a.b'],
    ['notes.md', 'notes.md'],
    ['notes.txt', 'notes.txt'],
    ['README', 'README'],
    ['.d2', ''],
  ])('%s shows as "%s"', (name, shown) => {
    expect(displayName(name)).toBe(shown);
  });
});

describe('row selection', () => {
  const state = DIAGRAM_TEMPLATES[3]!;
  it.each([
    ['document-1', true, false],
    ['file:/tmp/state.mmd', true, false],
    ['template:state', false, true],
    ['template:flow-basic', false, false],
  ])('%s: current %s, "state" template %s', (id, current, template) => {
    expect(currentRowSelected(id)).toBe(current);
    expect(templateRowSelected(id, state)).toBe(template);
  });
});
