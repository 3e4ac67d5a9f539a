// The core's own cost per render with an engine that answers at once: a cache hit, an
// uncached render and a joined in-flight render, for three source sizes. Figures only.
import { DiagramCore } from '../diagramCore';
import type { DiagramRenderer, RenderOptions, RenderResult } from '../types';

const instantEngine: DiagramRenderer = {
  language: 'mermaid',
  initializedAt: 0,
  async initialize() {},
  async validate() {
    return [];
  },
  render(): Promise<RenderResult> {
    return Promise.resolve({
      language: 'mermaid',
      format: 'svg',
      svg: '<svg xmlns="http://www.w3.org/2000/svg"/>',
      diagnostics: [],
      metrics: { durationMs: 0 },
    });
  },
  async dispose() {},
};

const OPTIONS: RenderOptions = {
  theme: 'light',
  background: 'white',
  sanitize: true,
  mermaidTheme: 'default',
};
const LINE = '    client_service_000 --> storage_layer_01\n'; // 44 bytes: 512 KiB stays under 20000 lines

function sourceOf(bytes: number): string {
  return LINE.repeat(Math.ceil(bytes / LINE.length)).slice(0, bytes - 8);
}

/** A distinct source of the same size per run, so that every run misses the cache. */
function variant(base: string, run: number): string {
  return base + `%%${String(run).padStart(6, '0')}`;
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function p95(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))];
}

function freshCore(): DiagramCore {
  return new DiagramCore().register('mermaid', () => instantEngine);
}

async function cacheHit(source: string, runs: number): Promise<number[]> {
  const core = freshCore();
  await core.render('mermaid', source, OPTIONS);
  const samples: number[] = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    await core.render('mermaid', source, OPTIONS);
    samples.push(performance.now() - start);
  }
  return samples;
}

async function uncached(source: string, runs: number): Promise<number[]> {
  const core = freshCore();
  await core.render('mermaid', variant(source, -1), OPTIONS); // engine initialised
  const samples: number[] = [];
  for (let run = 0; run < runs; run++) {
    const text = variant(source, run);
    const start = performance.now();
    await core.render('mermaid', text, OPTIONS);
    samples.push(performance.now() - start);
  }
  return samples;
}

/**
 * Cost of a second, identical call that joins a render already in flight: the call
 * itself (limits, key, lookup, abort guard) and the hand-over of the shared result once
 * the first render has settled, without the first render's own cost.
 */
async function joined(source: string, runs: number): Promise<number[]> {
  const core = freshCore();
  await core.render('mermaid', variant(source, -1), OPTIONS);
  const samples: number[] = [];
  for (let run = 0; run < runs; run++) {
    const text = variant(source, run);
    const first = core.render('mermaid', text, OPTIONS);
    const signal = new AbortController().signal;
    const callStart = performance.now();
    const second = core.render('mermaid', text, { ...OPTIONS, signal });
    const callMs = performance.now() - callStart;
    await first;
    const handOverStart = performance.now();
    await second;
    samples.push(callMs + performance.now() - handOverStart);
  }
  return samples;
}

export async function main(): Promise<void> {
  const sizes: Array<[string, number, number]> = [
    ['1 KB', 1024, 3000],
    ['100 KB', 100 * 1024, 400],
    ['512 KB', 512 * 1024, 100],
  ];
  const rows: string[][] = [];
  for (const [label, bytes, runs] of sizes) {
    const source = sourceOf(bytes);
    for (const [kind, measure] of [
      ['cache hit', cacheHit],
      ['uncached render', uncached],
      ['joined in-flight', joined],
    ] as const) {
      await measure(source, Math.min(50, runs)); // warm-up
      const samples = await measure(source, runs);
      rows.push([label, kind, String(runs), median(samples).toFixed(3), p95(samples).toFixed(3)]);
    }
  }
  const header = ['source', 'case', 'runs', 'median ms', 'p95 ms'];
  const widths = header.map((title, column) =>
    Math.max(title.length, ...rows.map((row) => row[column].length)),
  );
  const format = (row: string[]) =>
    row.map((cell, column) => cell.padEnd(widths[column])).join('  ');
  console.log(format(header));
  console.log(widths.map((width) => '-'.repeat(width)).join('  '));
  for (const row of rows) console.log(format(row));
}
