// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { DOCUMENT_LINKS_KEY, DocumentLinkTable } from './documentLinks';

const table = new DocumentLinkTable(() => localStorage);
const stored = () => JSON.parse(localStorage.getItem(DOCUMENT_LINKS_KEY) ?? 'null') as unknown;

beforeEach(() => localStorage.clear());

describe('moveDocumentLinks', () => {
  it.each([
    {
      name: 'moves every project link of the document; a longer id sharing the prefix stays',
      before: { 'document-1:p1': 'd1', 'document-1:p2': 'd2', 'document-10:p1': 'd10' },
      from: 'document-1',
      to: 'file:C:\\d\\a.mmd',
      after: {
        'document-10:p1': 'd10',
        'file:C:\\d\\a.mmd:p1': 'd1',
        'file:C:\\d\\a.mmd:p2': 'd2',
      },
    },
    {
      name: 'keeps a link already under the new id and drops the old one',
      before: { 'template:state:p1': 'old', 'file:/a.mmd:p1': 'kept' },
      from: 'template:state',
      to: 'file:/a.mmd',
      after: { 'file:/a.mmd:p1': 'kept' },
    },
    {
      name: 'moves ids that contain colons by prefix, never by splitting',
      before: { 'file:/x:y.mmd:p:1': 'd' },
      from: 'file:/x:y.mmd',
      to: 'file:/z.mmd',
      after: { 'file:/z.mmd:p:1': 'd' },
    },
  ])('$name', ({ before, from, to, after }) => {
    localStorage.setItem(DOCUMENT_LINKS_KEY, JSON.stringify(before));
    table.moveDocumentLinks(from, to);
    expect(stored()).toEqual(after);
  });

  it('leaves storage untouched when nothing moves or the ids are equal', () => {
    localStorage.setItem(DOCUMENT_LINKS_KEY, ' {"document-10:p1":"d"} ');
    table.moveDocumentLinks('document-1', 'file:/a.mmd');
    table.moveDocumentLinks('document-10', 'document-10');
    expect(localStorage.getItem(DOCUMENT_LINKS_KEY)).toBe(' {"document-10:p1":"d"} ');
  });
});

describe('link table', () => {
  it('sets, reads and removes links, and treats unreadable storage as empty', () => {
    for (const text of ['not json', '[1]', 'null']) {
      localStorage.setItem(DOCUMENT_LINKS_KEY, text);
      expect(table.documentLinks()).toEqual({});
    }
    table.setLinkedDiagramID('file:/a.mmd', 'p1', 'd1');
    table.setLinkedDiagramID('file:/a.mmd', 'p2', 'd2');
    expect(table.linkedDiagramID('file:/a.mmd', 'p1')).toBe('d1');
    expect(table.linkedDiagramID('file:/a.mmd', 'p3')).toBeUndefined();
    expect(table.linkedDiagramID('file:/a.mmd', 'constructor')).toBeUndefined();
    table.removeLinkedDiagramID('file:/a.mmd', 'p1');
    expect(stored()).toEqual({ 'file:/a.mmd:p2': 'd2' });
  });
});
