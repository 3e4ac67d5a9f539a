import { describe, expect, it } from 'vitest';
import { DIAGRAM_TEMPLATES, findTemplate } from './templates';

// Written out as whole texts (not line lists) so a lost indent or a stray final line break
// shows up as a difference.
const EXPECTED: ReadonlyArray<readonly [string, string, string, string, string]> = [
  [
    'flow-basic',
    'Flowchart',
    'General',
    'mermaid',
    `flowchart TD
  A[Idea] --> B{Ready?}
  B -- Yes --> C[Build]
  B -- No --> D[Refine]
  D --> A
  C --> E[Ship]`,
  ],
  [
    'sequence-api',
    'API Sequence',
    'Software',
    'mermaid',
    `sequenceDiagram
  participant U as User
  participant A as App
  participant S as Service
  U->>A: Open diagram
  A->>S: Load data
  S-->>A: Diagram source
  A-->>U: Render preview`,
  ],
  [
    'architecture',
    'Architecture',
    'Software',
    'mermaid',
    `flowchart LR
  UI[Web Interface] --> Core[Diagram Core]
  Core --> Mermaid[Mermaid library]
  UI --> Bridge[Native host bridge]
  Bridge --> FS[Filesystem]
  Bridge --> OS[Windows / Linux]`,
  ],
  [
    'state',
    'State Diagram',
    'General',
    'mermaid',
    `stateDiagram-v2
  [*] --> Editing
  Editing --> Rendering
  Rendering --> Editing
  Rendering --> Exported
  Exported --> [*]`,
  ],
  [
    'd2-architecture',
    'System Architecture',
    'Software',
    'd2',
    `direction: right

client: Client
edge: Edge API
services: {
  api: API service
  worker: Background worker
}
data: {
  db: Database { shape: cylinder }
  cache: Cache { shape: cylinder }
}

client -> edge -> services.api
services.api -> services.worker: jobs
services.api -> data.db: read/write
services.worker -> data.cache: warm`,
  ],
  [
    'd2-sequence',
    'Request Sequence',
    'Software',
    'd2',
    `direction: down

user: User { shape: person }
app: Desktop app
renderer: D2 renderer
file: SVG export { shape: page }

user -> app: edit D2
app -> renderer: compile
renderer -> app: preview SVG
app -> file: export`,
  ],
  [
    'd2-data-model',
    'Data Model',
    'Database',
    'd2',
    `users: {
  shape: sql_table
  id: int { constraint: primary_key }
  email: varchar
}
diagrams: {
  shape: sql_table
  id: int { constraint: primary_key }
  user_id: int
  source: text
}
users.id -> diagrams.user_id`,
  ],
  [
    'plantuml-sequence',
    'Service Sequence',
    'Software',
    'plantuml',
    `@startuml
actor User
participant App
participant API
database Database

User -> App: Open dashboard
App -> API: Request data
API -> Database: Query
Database --> API: Results
API --> App: Response
App --> User: Render dashboard
@enduml`,
  ],
  [
    'graphviz-architecture',
    'Graph Architecture',
    'Software',
    'graphviz',
    `digraph Architecture {
  rankdir=LR;
  graph [pad="0.3", nodesep="0.5"];
  node [shape=box, style="rounded,filled", fillcolor="#e0f2fe", color="#0284c7"];
  Client -> Gateway -> API;
  API -> Database;
  API -> Worker;
  Worker -> Queue;
}`,
  ],
];

describe('DIAGRAM_TEMPLATES', () => {
  it('holds the nine templates in order, byte for byte', () => {
    expect(DIAGRAM_TEMPLATES.map((t) => [t.id, t.name, t.category, t.language, t.source])).toEqual(
      EXPECTED,
    );
  });

  it('cannot be changed in place', () => {
    expect(Object.isFrozen(DIAGRAM_TEMPLATES)).toBe(true);
    expect(DIAGRAM_TEMPLATES.every((t) => Object.isFrozen(t))).toBe(true);
  });

  it('is found only by its exact name, source and language', () => {
    const [flow] = DIAGRAM_TEMPLATES;
    expect(findTemplate(flow!.name, flow!.source, 'mermaid')?.id).toBe('flow-basic');
    expect(findTemplate(flow!.name, `${flow!.source}\n`, 'mermaid')).toBeUndefined();
    expect(findTemplate(flow!.name, flow!.source, 'd2')).toBeUndefined();
  });
});
