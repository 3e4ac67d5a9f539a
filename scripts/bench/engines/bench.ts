// Runs in the browser engine: first-use load, raw library renders, renders through the
// diagram core (uncached and cached) and the sanitiser alone, per engine and case.
// Results land in window.__engineBench for the driver (run.mjs) to print.

import { createDiagramCore } from '../../../ui/core/index';
import { sanitizeSvg } from '../../../ui/core/sanitize';
import type { D2Client } from '../../../ui/core/engines/d2Client';
import { DIAGRAM_TEMPLATES } from '../../../ui/workspace/templates';

const WARMUP = 3;
const RUNS = Number(new URLSearchParams(location.search).get('runs') ?? 20);

type Language = 'mermaid' | 'graphviz' | 'plantuml' | 'd2';

interface Case {
  readonly language: Language;
  readonly name: string;
  readonly source: string;
}

interface Row {
  engine: string;
  case: string;
  rawMs: number;
  coreUncachedMs: number;
  cacheHitMs: number;
  sanitizeMs: number;
  loadMs?: number;
  firstRenderMs?: number;
  loadStallMs?: number;
}

const template = (id: string) => DIAGRAM_TEMPLATES.find((t) => t.id === id)!.source;

function mermaidFlowchart(nodes: number): string {
  const lines = ['flowchart TD'];
  for (let i = 1; i < nodes; i++)
    lines.push(
      `  N${Math.floor((i - 1) / 2)}[Node ${Math.floor((i - 1) / 2)}] --> N${i}[Node ${i}]`,
    );
  return lines.join('\n');
}

function dotGraph(nodes: number): string {
  const lines = ['digraph G {'];
  for (let i = 1; i < nodes; i++) lines.push(`  n${Math.floor((i - 1) / 3)} -> n${i};`);
  lines.push('}');
  return lines.join('\n');
}

const CASES: readonly Case[] = [
  { language: 'mermaid', name: 'flowchart (template)', source: template('flow-basic') },
  { language: 'mermaid', name: 'sequence (template)', source: template('sequence-api') },
  { language: 'mermaid', name: 'flowchart 60 nodes', source: mermaidFlowchart(60) },
  {
    language: 'graphviz',
    name: 'architecture (template)',
    source: template('graphviz-architecture'),
  },
  { language: 'graphviz', name: 'digraph 500 nodes', source: dotGraph(500) },
  { language: 'plantuml', name: 'sequence (template)', source: template('plantuml-sequence') },
  {
    language: 'plantuml',
    name: 'class',
    source:
      '@startuml\nclass User {\n  +id: int\n  +email: String\n}\nclass Diagram {\n  +source: String\n}\nUser "1" -- "*" Diagram\n@enduml',
  },
  { language: 'd2', name: 'architecture (template)', source: template('d2-architecture') },
];

/** A source that differs from every earlier one, so the core cannot answer from its cache. */
function variant(c: Case, n: number): string {
  switch (c.language) {
    case 'mermaid':
      return `${c.source}\n%% run ${n}`;
    case 'graphviz':
      return `${c.source}\n// run ${n}`;
    case 'd2':
      return `${c.source}\n# run ${n}`;
    case 'plantuml':
      return c.source.replace('\n', `\n' run ${n}\n`);
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function timeRuns(run: (n: number) => Promise<unknown> | unknown): Promise<number> {
  for (let i = 0; i < WARMUP; i++) await run(-1 - i);
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await run(i);
    times.push(performance.now() - start);
  }
  return median(times);
}

/** Watches the main thread: the longest gap between timer ticks while it runs. */
function stallMonitor(): () => number {
  let last = performance.now();
  let longest = 0;
  let running = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  return () => {
    running = false;
    return Math.max(longest, performance.now() - last);
  };
}

let d2Client: D2Client | undefined;
let mermaidIds = 0;

type RawRender = (source: string) => Promise<string> | string;

async function rawRenderer(language: Language): Promise<RawRender> {
  switch (language) {
    case 'mermaid': {
      const mermaid = (await import('mermaid')).default;
      const { mermaidRenderConfig } = await import('../../../ui/core/engines/mermaid');
      return async (source) => {
        mermaid.initialize(mermaidRenderConfig({ theme: 'light' }));
        return (await mermaid.render(`bench-${mermaidIds++}`, source)).svg;
      };
    }
    case 'graphviz': {
      const viz = await (await import('@viz-js/viz')).instance();
      return (source) => viz.render(source, { format: 'svg', engine: 'dot' }).output ?? '';
    }
    case 'plantuml': {
      const { loadPlantumlRuntime } = await import('../../../ui/core/engines/plantumlRuntime');
      const runtime = await loadPlantumlRuntime();
      return (source) =>
        new Promise<string>((resolve, reject) =>
          runtime.renderToString(source.split('\n'), resolve, reject, { dark: false }),
        );
    }
    case 'd2': {
      const { D2Client } = await import('../../../ui/core/engines/d2Client');
      d2Client ??= new D2Client();
      await d2Client.ready;
      const client = d2Client;
      return async (source) => {
        const options = { layout: 'dagre', sketch: false, themeID: 0, noXMLTag: true };
        const compiled = await client.compile(source, options);
        return client.render(compiled.diagram, { ...compiled.renderOptions, ...options });
      };
    }
  }
}

async function run(): Promise<Row[]> {
  const core = createDiagramCore();
  const options = { theme: 'light' as const };
  const rows: Row[] = [];
  const loaded = new Set<Language>();
  for (const c of CASES) {
    const row: Partial<Row> = { engine: c.language, case: c.name };
    if (!loaded.has(c.language)) {
      loaded.add(c.language);
      const stopMonitor = stallMonitor();
      let start = performance.now();
      await core.engine(c.language).initialize();
      row.loadMs = performance.now() - start;
      start = performance.now();
      await core.render(c.language, variant(c, -100), options);
      row.firstRenderMs = performance.now() - start;
      row.loadStallMs = stopMonitor();
    }
    const raw = await rawRenderer(c.language);
    row.rawMs = await timeRuns(() => raw(c.source));
    const rawSvg = await raw(c.source);
    row.sanitizeMs = await timeRuns(() => sanitizeSvg(rawSvg));
    row.coreUncachedMs = await timeRuns((n) => core.render(c.language, variant(c, n), options));
    await core.render(c.language, c.source, options);
    row.cacheHitMs = await timeRuns(() => core.render(c.language, c.source, options));
    rows.push(row as Row);
  }
  d2Client?.worker.terminate();
  await core.dispose();
  return rows;
}

declare global {
  interface Window {
    __engineBench?: { done: boolean; rows?: Row[]; error?: string; userAgent: string };
  }
}

window.__engineBench = { done: false, userAgent: navigator.userAgent };
run().then(
  (rows) => {
    window.__engineBench = { done: true, rows, userAgent: navigator.userAgent };
    document.getElementById('out')!.textContent = JSON.stringify(rows, null, 2);
  },
  (failure: unknown) => {
    const error =
      failure instanceof Error ? `${failure.name}: ${failure.message}` : String(failure);
    window.__engineBench = { done: true, error, userAgent: navigator.userAgent };
    document.getElementById('out')!.textContent = error;
  },
);
