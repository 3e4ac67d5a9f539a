// The built-in example diagrams. Sources are kept line by line so indentation is visible;
// none ends with a line break.
import type { DiagramLanguage } from '../core/types';

export interface DiagramTemplate {
  readonly id: string;
  readonly name: string;
  readonly category: string;
  readonly language: DiagramLanguage;
  readonly source: string;
}

const lines = (...parts: string[]) => parts.join('\n');

export const DIAGRAM_TEMPLATES: readonly DiagramTemplate[] = Object.freeze(
  [
    {
      id: 'flow-basic',
      name: 'Flowchart',
      category: 'General',
      language: 'mermaid',
      source: lines(
        'flowchart TD',
        '  A[Idea] --> B{Ready?}',
        '  B -- Yes --> C[Build]',
        '  B -- No --> D[Refine]',
        '  D --> A',
        '  C --> E[Ship]',
      ),
    },
    {
      id: 'sequence-api',
      name: 'API Sequence',
      category: 'Software',
      language: 'mermaid',
      source: lines(
        'sequenceDiagram',
        '  participant U as User',
        '  participant A as App',
        '  participant S as Service',
        '  U->>A: Open diagram',
        '  A->>S: Load data',
        '  S-->>A: Diagram source',
        '  A-->>U: Render preview',
      ),
    },
    {
      id: 'architecture',
      name: 'Architecture',
      category: 'Software',
      language: 'mermaid',
      source: lines(
        'flowchart LR',
        '  UI[Web Interface] --> Core[Diagram Core]',
        '  Core --> Mermaid[Mermaid library]',
        '  UI --> Bridge[Native host bridge]',
        '  Bridge --> FS[Filesystem]',
        '  Bridge --> OS[Windows / Linux]',
      ),
    },
    {
      id: 'state',
      name: 'State Diagram',
      category: 'General',
      language: 'mermaid',
      source: lines(
        'stateDiagram-v2',
        '  [*] --> Editing',
        '  Editing --> Rendering',
        '  Rendering --> Editing',
        '  Rendering --> Exported',
        '  Exported --> [*]',
      ),
    },
    {
      id: 'd2-architecture',
      name: 'System Architecture',
      category: 'Software',
      language: 'd2',
      source: lines(
        'direction: right',
        '',
        'client: Client',
        'edge: Edge API',
        'services: {',
        '  api: API service',
        '  worker: Background worker',
        '}',
        'data: {',
        '  db: Database { shape: cylinder }',
        '  cache: Cache { shape: cylinder }',
        '}',
        '',
        'client -> edge -> services.api',
        'services.api -> services.worker: jobs',
        'services.api -> data.db: read/write',
        'services.worker -> data.cache: warm',
      ),
    },
    {
      id: 'd2-sequence',
      name: 'Request Sequence',
      category: 'Software',
      language: 'd2',
      source: lines(
        'direction: down',
        '',
        'user: User { shape: person }',
        'app: Desktop app',
        'renderer: D2 renderer',
        'file: SVG export { shape: page }',
        '',
        'user -> app: edit D2',
        'app -> renderer: compile',
        'renderer -> app: preview SVG',
        'app -> file: export',
      ),
    },
    {
      id: 'd2-data-model',
      name: 'Data Model',
      category: 'Database',
      language: 'd2',
      source: lines(
        'users: {',
        '  shape: sql_table',
        '  id: int { constraint: primary_key }',
        '  email: varchar',
        '}',
        'diagrams: {',
        '  shape: sql_table',
        '  id: int { constraint: primary_key }',
        '  user_id: int',
        '  source: text',
        '}',
        'users.id -> diagrams.user_id',
      ),
    },
    {
      id: 'plantuml-sequence',
      name: 'Service Sequence',
      category: 'Software',
      language: 'plantuml',
      source: lines(
        '@startuml',
        'actor User',
        'participant App',
        'participant API',
        'database Database',
        '',
        'User -> App: Open dashboard',
        'App -> API: Request data',
        'API -> Database: Query',
        'Database --> API: Results',
        'API --> App: Response',
        'App --> User: Render dashboard',
        '@enduml',
      ),
    },
    {
      id: 'graphviz-architecture',
      name: 'Graph Architecture',
      category: 'Software',
      language: 'graphviz',
      source: lines(
        'digraph Architecture {',
        '  rankdir=LR;',
        '  graph [pad="0.3", nodesep="0.5"];',
        '  node [shape=box, style="rounded,filled", fillcolor="#e0f2fe", color="#0284c7"];',
        '  Client -> Gateway -> API;',
        '  API -> Database;',
        '  API -> Worker;',
        '  Worker -> Queue;',
        '}',
      ),
    },
  ].map((template) => Object.freeze(template as DiagramTemplate)),
);

/** The built-in template with exactly this name, source and language, if any. */
export function findTemplate(
  name: string,
  source: string,
  language: DiagramLanguage,
): DiagramTemplate | undefined {
  return DIAGRAM_TEMPLATES.find(
    (t) => t.name === name && t.source === source && t.language === language,
  );
}
