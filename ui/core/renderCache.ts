import type { DiagramLanguage, RenderOptions, RenderResult } from './types';
import { jsonStringUtf8Length, utf8ByteLength } from './utf8';

type KeyedOption = readonly [name: keyof RenderOptions, fallback: string | boolean | null];

/** Options that change a language's output, in key order, with their value when absent. */
export const CACHE_KEY_OPTIONS: Readonly<Record<DiagramLanguage, readonly KeyedOption[]>> = {
  mermaid: [
    ['mermaidTheme', null],
    ['fontFamily', null],
    ['allowExternalResources', null],
  ],
  plantuml: [
    ['plantumlTheme', null],
    ['allowRemoteIncludes', null],
  ],
  graphviz: [
    ['layout', 'dot'],
    ['graphvizTheme', null],
    ['allowExternalResources', null],
  ],
  d2: [
    ['layout', 'dagre'],
    ['sketch', false],
    ['d2Theme', null],
    ['themeId', null],
    ['darkThemeId', null],
    ['pad', null],
    ['scale', null],
    ['allowExternalResources', null],
  ],
};

// Options that are keyed on their own (theme, background, sanitize) or never change output.
const OUTSIDE_OPTION_LIST = new Set<string>([
  'timeoutMs',
  'signal',
  'theme',
  'background',
  'sanitize',
]);

function isBuiltInLanguage(language: string): language is DiagramLanguage {
  return Object.prototype.hasOwnProperty.call(CACHE_KEY_OPTIONS, language);
}

function optionList(language: string, options: RenderOptions): unknown[] {
  if (isBuiltInLanguage(language)) {
    return CACHE_KEY_OPTIONS[language].map(([name, fallback]) => options[name] ?? fallback);
  }
  // A language we know nothing about: key on every option that might shape its output,
  // as sorted name/value pairs, so that no two differing requests share a result.
  return Object.entries(options)
    .filter(([name, value]) => !OUTSIDE_OPTION_LIST.has(name) && value !== undefined)
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

/** Recent render results, bounded by count and by total size, least recently used evicted. */
export class RenderCache {
  readonly capacity: number;
  readonly maxBytes: number;
  private readonly entries = new Map<string, RenderResult>();
  private readonly sizes = new Map<string, number>();
  private bytes = 0;

  constructor(capacity: number, maxBytes: number) {
    this.capacity = capacity;
    this.maxBytes = maxBytes;
  }

  get size(): number {
    return this.entries.size;
  }

  get totalBytes(): number {
    return this.bytes;
  }

  key(language: string, source: string, options: RenderOptions): string {
    const theme = options.theme ?? 'system';
    const background = options.background ?? 'none';
    const sanitize = options.sanitize === false ? 'false' : 'true';
    const list = JSON.stringify(optionList(language, options));
    // Concatenation rather than Array#join: it does not copy a large source.
    return `${language}\u0000${theme}\u0000${background}\u0000${sanitize}\u0000${list}\u0000${source}`;
  }

  /** A copy of the stored result marked as cached, refreshing its recency; or undefined. */
  get(key: string): RenderResult | undefined {
    const stored = this.entries.get(key);
    if (!stored) return undefined;
    const size = this.sizes.get(key) ?? 0;
    this.entries.delete(key);
    this.sizes.delete(key);
    this.entries.set(key, stored);
    this.sizes.set(key, size);
    return {
      ...stored,
      diagnostics: [...stored.diagnostics],
      metrics: { ...stored.metrics, durationMs: 0, queueTimeMs: 0, cached: true },
    };
  }

  set(key: string, result: RenderResult): void {
    this.delete(key);
    const size = this.sizeOf(key, result);
    if (size > this.maxBytes) return;
    this.entries.set(key, result);
    this.sizes.set(key, size);
    this.bytes += size;
    while (this.entries.size > this.capacity || this.bytes > this.maxBytes) {
      const oldest = this.entries.keys().next();
      if (oldest.done) break;
      this.delete(oldest.value);
    }
  }

  delete(key: string): void {
    this.bytes -= this.sizes.get(key) ?? 0;
    this.entries.delete(key);
    this.sizes.delete(key);
  }

  clear(): void {
    this.entries.clear();
    this.sizes.clear();
    this.bytes = 0;
  }

  /** UTF-8 size of the JSON of {key, value}: what holding the entry costs, roughly. */
  sizeOf(key: string, result: RenderResult): number {
    if (typeof result.svg !== 'string') {
      return utf8ByteLength(JSON.stringify({ key, value: result }));
    }
    // The source (inside the key) and the SVG are the bulk: size them without copying,
    // then add the JSON of everything else, where each stands as an empty string.
    const rest = JSON.stringify({ key: '', value: { ...result, svg: '' } });
    return utf8ByteLength(rest) - 4 + jsonStringUtf8Length(key) + jsonStringUtf8Length(result.svg);
  }
}
