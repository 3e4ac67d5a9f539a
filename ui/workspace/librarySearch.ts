// The library sidebar's rules, kept apart from the component: which entries match a search,
// the counts and footer it shows, the current document's display name and which row is
// selected.
import { languageLabel, templateDocumentId, type DiagramLanguage } from './documents';
import { DIAGRAM_TEMPLATES, type DiagramTemplate } from './templates';

/** Endings that are the diagram's own extension; others (md, txt) are part of the name. */
const DIAGRAM_EXTENSIONS = new Set([
  'mmd',
  'mermaid',
  'puml',
  'plantuml',
  'pu',
  'uml',
  'dot',
  'gv',
  'graphviz',
  'd2',
]);

export function displayName(name: string): string {
  const dot = name.lastIndexOf('.');
  if (dot < 0) return name;
  return DIAGRAM_EXTENSIONS.has(name.slice(dot + 1).toLowerCase()) ? name.slice(0, dot) : name;
}

export const normalizeQuery = (search: string) => search.trim().toLowerCase();

const containsQuery = (query: string, fields: readonly string[]) =>
  fields.some((field) => field.toLowerCase().includes(query));

export interface CurrentDocumentInfo {
  readonly name: string;
  readonly language: DiagramLanguage;
}

export function currentMatches(query: string, current: CurrentDocumentInfo): boolean {
  return (
    query === '' ||
    containsQuery(query, [current.name, languageLabel(current.language), 'current document'])
  );
}

export function templateMatches(query: string, template: DiagramTemplate): boolean {
  return (
    query === '' ||
    containsQuery(query, [template.name, template.category, languageLabel(template.language)])
  );
}

export interface LibraryView {
  readonly currentShown: boolean;
  readonly templates: readonly DiagramTemplate[];
  /** "{n} diagrams" without a search, "{m} matching" with one. */
  readonly footerCount: string;
  readonly empty: boolean;
}

export function libraryView(
  search: string,
  current: CurrentDocumentInfo,
  templates: readonly DiagramTemplate[] = DIAGRAM_TEMPLATES,
): LibraryView {
  const query = normalizeQuery(search);
  const currentShown = currentMatches(query, current);
  const matching = templates.filter((template) => templateMatches(query, template));
  const matchCount = matching.length + (currentShown ? 1 : 0);
  return {
    currentShown,
    templates: matching,
    footerCount: query === '' ? `${templates.length + 1} diagrams` : `${matchCount} matching`,
    empty: matchCount === 0,
  };
}

const TEMPLATE_ID_PREFIX = 'template:';

/** The current document's row is selected unless the document came from a template. */
export const currentRowSelected = (documentId: string) =>
  !documentId.startsWith(TEMPLATE_ID_PREFIX);

export const templateRowSelected = (documentId: string, template: DiagramTemplate) =>
  documentId === templateDocumentId(template.id);
