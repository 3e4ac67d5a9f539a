// The document model: the language table, the one open document record and its ids.
import type { DiagramLanguage } from '../core/types';

export type { DiagramLanguage };

export interface LanguageInfo {
  readonly value: DiagramLanguage;
  readonly label: string;
  readonly extension: string;
}

/** The order here is the order wherever languages are listed. */
export const LANGUAGE_TABLE: readonly LanguageInfo[] = Object.freeze([
  { value: 'mermaid', label: 'Mermaid', extension: 'mmd' },
  { value: 'plantuml', label: 'PlantUML', extension: 'puml' },
  { value: 'graphviz', label: 'Graphviz', extension: 'dot' },
  { value: 'd2', label: 'D2', extension: 'd2' },
]);

const languageRow = (value: string) => LANGUAGE_TABLE.find((row) => row.value === value);

export const languageLabel = (value: string): string => languageRow(value)?.label ?? value;

export const languageExtension = (value: string): string => languageRow(value)?.extension ?? 'txt';

const LANGUAGE_BY_ENDING: Readonly<Record<string, DiagramLanguage>> = {
  puml: 'plantuml',
  plantuml: 'plantuml',
  pu: 'plantuml',
  uml: 'plantuml',
  dot: 'graphviz',
  gv: 'graphviz',
  graphviz: 'graphviz',
  d2: 'd2',
};

/** The language of a file, from the text after its path's last "."; never from its content. */
export function detectLanguage(path: string): DiagramLanguage {
  const ending = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  return Object.hasOwn(LANGUAGE_BY_ENDING, ending) ? LANGUAGE_BY_ENDING[ending] : 'mermaid';
}

/** The last path segment, split at "/" and "\\"; "diagram.mmd" when that is empty. */
export function documentNameFromPath(path: string): string {
  const segments = path.split(/[/\\]/);
  return segments[segments.length - 1] || 'diagram.mmd';
}

export interface DiagramDocument {
  /** "document-{n}", "file:{path}" or "template:{id}". */
  readonly id: string;
  readonly name: string;
  readonly path?: string;
  readonly source: string;
  readonly language: DiagramLanguage;
  readonly dirty: boolean;
}

export type DocumentFields = Omit<DiagramDocument, 'id'>;

export const fileDocumentId = (path: string) => `file:${path}`;
export const templateDocumentId = (templateId: string) => `template:${templateId}`;

// Counts every record made, not per page reload of a document: not persisted.
let documentCounter = 0;

/** Makes a record; every call advances the counter, whether or not the id uses it. */
export function createDocument(fields: DocumentFields, id?: string): DiagramDocument {
  documentCounter += 1;
  return { ...fields, id: id ?? `document-${documentCounter}` };
}

/** Only for tests that need the counter as it is when the page loads. */
export function resetDocumentCounter(): void {
  documentCounter = 0;
}

const code = (...parts: string[]) => parts.join('\n');

export const STARTER_SOURCES: Readonly<Record<DiagramLanguage, string>> = Object.freeze({
  mermaid: code(
    'flowchart TD',
    '  A[Driftlantern Desktop] --> B[Edit Mermaid]',
    '  B --> C[Preview]',
    '  C --> D{Export}',
    '  D -->|SVG| E[Vector]',
    '  D -->|PNG| F[Image]',
    '  A --> G[Windows]',
    '  A --> H[Linux]',
  ),
  d2: code(
    'direction: right',
    '',
    'editor: Edit D2',
    'preview: Local preview',
    'export: Export SVG / PNG',
    '',
    'editor -> preview -> export',
  ),
  plantuml: code(
    '@startuml',
    'title Driftlantern Desktop',
    'actor User',
    'participant Editor',
    'participant Renderer',
    '',
    'User -> Editor: Edit PlantUML',
    'Editor -> Renderer: Render diagram',
    'Renderer --> User: Preview / export',
    '@enduml',
  ),
  graphviz: code(
    'digraph Driftlantern {',
    '  rankdir=LR;',
    '  node [shape=box, style=rounded];',
    '  Editor -> Renderer [label="source"];',
    '  Renderer -> Preview [label="SVG"];',
    '  Preview -> Export [label="SVG / PNG"];',
    '}',
  ),
});

export const untitledName = (language: DiagramLanguage) =>
  `Untitled.${languageExtension(language)}`;

/** A clean untitled document with the language's starter source. */
export function createDefaultDocument(language: DiagramLanguage = 'mermaid'): DiagramDocument {
  return createDocument({
    name: untitledName(language),
    source: STARTER_SOURCES[language],
    language,
    dirty: false,
  });
}
