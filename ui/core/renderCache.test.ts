import { describe, expect, it } from 'vitest';
import { RenderCache } from './renderCache';
import type { RenderOptions, RenderResult } from './types';

function result(svg: string, durationMs = 12): RenderResult {
  return {
    language: 'mermaid',
    format: 'svg',
    svg,
    diagnostics: [{ severity: 'warning', code: 'W', message: 'note', engine: 'mermaid' }],
    metrics: { durationMs, queueTimeMs: 3, cached: false },
  };
}

describe('RenderCache key', () => {
  const cache = new RenderCache(32, 4194304);
  const key = (language: string, options: RenderOptions, source = 'src') =>
    cache.key(language, source, options);

  it('joins language, theme, background, sanitize, option list and source with NUL', () => {
    expect(key('mermaid', { theme: 'dark', mermaidTheme: 'mint' })).toBe(
      ['mermaid', 'dark', 'none', 'true', '["mint",null,null]', 'src'].join('\u0000'),
    );
    expect(key('graphviz', { background: 'gray', sanitize: false })).toBe(
      ['graphviz', 'system', 'gray', 'false', '["dot",null,null]', 'src'].join('\u0000'),
    );
  });

  it.each<[string, string, RenderOptions, RenderOptions, boolean]>([
    ['timeoutMs only', 'mermaid', { timeoutMs: 100 }, { timeoutMs: 200 }, true],
    ['a Mermaid option', 'mermaid', { mermaidTheme: 'forest' }, { mermaidTheme: 'dark' }, false],
    ['D2 layout absent vs "dagre"', 'd2', {}, { layout: 'dagre' }, true],
    ['D2 layout "elk"', 'd2', {}, { layout: 'elk' }, false],
    ['D2 sketch absent vs false', 'd2', { sketch: null }, { sketch: false }, true],
    ['an option another language reads', 'plantuml', {}, { mermaidTheme: 'dark' }, true],
    ['sanitize undefined vs true', 'plantuml', {}, { sanitize: true }, true],
    [
      'an unknown language option',
      'sketchy',
      { pen: 1 } as RenderOptions,
      { pen: 2 } as RenderOptions,
      false,
    ],
  ])('%s: same key is %s', (_, language, a, b, same) => {
    expect(key(language, a) === key(language, b)).toBe(same);
  });
});

describe('RenderCache store', () => {
  it('evicts the least recently used 33rd entry, a get refreshing recency', () => {
    const cache = new RenderCache(32, 4194304);
    for (let i = 0; i < 32; i++) cache.set(`k${i}`, result(`<svg>${i}</svg>`));
    expect(cache.get('k0')).toBeDefined(); // k0 becomes most recent; k1 is now oldest
    cache.set('k32', result('<svg>32</svg>'));
    expect(cache.size).toBe(32);
    expect(cache.get('k1')).toBeUndefined();
    expect(cache.get('k0')).toBeDefined();
    expect(cache.get('k32')).toBeDefined();
  });

  it('evicts by total bytes too', () => {
    const one = result('x'.repeat(1000));
    const size = new RenderCache(32, 1e9).sizeOf('a', one);
    const cache = new RenderCache(32, size * 2);
    cache.set('a', one);
    cache.set('b', one);
    cache.set('c', one);
    expect(cache.get('a')).toBeUndefined();
    expect(cache.size).toBe(2);
    expect(cache.totalBytes).toBe(size * 2);
  });

  it('hands out marked copies and leaves the stored result alone', () => {
    const cache = new RenderCache(32, 4194304);
    const stored = result('<svg/>');
    cache.set('k', stored);
    const copy = cache.get('k')!;
    expect(copy).not.toBe(stored);
    expect(copy.svg).toBe('<svg/>');
    expect(copy.metrics).toEqual({ durationMs: 0, queueTimeMs: 0, cached: true });
    expect(copy.diagnostics).toEqual(stored.diagnostics);
    expect(copy.diagnostics).not.toBe(stored.diagnostics);
    expect(stored.metrics).toEqual({ durationMs: 12, queueTimeMs: 3, cached: false });
  });

  it('does not store an oversize result and drops the earlier one under that key', () => {
    const cache = new RenderCache(32, 4194304);
    cache.set('k', result('<svg/>'));
    cache.set('k', result('é'.repeat(2_097_152))); // 4 MiB of UTF-8 in the SVG alone
    expect(cache.get('k')).toBeUndefined();
    expect(cache.size).toBe(0);
    expect(cache.totalBytes).toBe(0);
  });

  it.each([
    ['plain', 'graph TD\nA-->B'],
    ['quotes, backslashes, controls', 'a"b\\c\u0000d\u0001\b\t\n\f\r\u001f'],
    ['multi-byte and astral', 'é€😀'],
    ['lone surrogates', 'a\ud800b\udc00\ud83d'],
  ])('sizes entries as the UTF-8 JSON of key and value (%s)', (_, text) => {
    const cache = new RenderCache(32, 4194304);
    const value = result(`<svg>${text}</svg>`);
    const key = cache.key('mermaid', text, { theme: 'dark' });
    expect(cache.sizeOf(key, value)).toBe(
      new TextEncoder().encode(JSON.stringify({ key, value })).length,
    );
  });
});
