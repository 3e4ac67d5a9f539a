import { describe, expect, it } from 'vitest';
import {
  applyBackground,
  filterStyleAttribute,
  findRootSvgTag,
  hasDiagramBackground,
  markDarkTheme,
  sanitizeSvg,
} from './sanitize';

const SVG_NS = 'xmlns="http://www.w3.org/2000/svg"';
const svg = (body: string, attributes = '') => `<svg ${SVG_NS}${attributes}>${body}</svg>`;
const PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

function parseSvg(text: string): Document {
  const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
  expect(doc.documentElement.localName).toBe('svg');
  return doc;
}

const FORBIDDEN_ELEMENTS = new Set([
  'script',
  'foreignobject',
  'use',
  'animate',
  'animatemotion',
  'animatetransform',
  'set',
  'iframe',
  'feimage',
  'feturbulence',
  'fegaussianblur',
]);

/** Fails when anything that could run, animate or fetch survived. */
function expectInert(text: string): void {
  const doc = parseSvg(text);
  for (const element of Array.from(doc.getElementsByTagName('*'))) {
    expect(FORBIDDEN_ELEMENTS.has(element.localName.toLowerCase()), element.localName).toBe(false);
    for (const attribute of Array.from(element.attributes)) {
      const name = attribute.name.toLowerCase();
      expect(name.startsWith('on'), name).toBe(false);
      if (name === 'href' || name === 'xlink:href' || name === 'src') {
        expect(element.localName).toBe('image');
        expect(attribute.value).toMatch(/^data:image\/(png|jpeg|gif|webp);base64,/);
      }
      expect(attribute.value.toLowerCase()).not.toMatch(/javascript:|data:text\/html/);
    }
    const css =
      element.localName === 'style'
        ? (element.textContent ?? '')
        : (element.getAttribute('style') ?? '');
    expect(css.toLowerCase()).not.toContain('@import');
    expect(css).not.toMatch(/["']\s*([a-z]+:)?\/\//i);
    for (const [, argument] of css.matchAll(/url\(([^)]*)\)/gi)) {
      expect(argument.replace(/["'\s]/g, '')).toMatch(/^(#|data:image\/(png|jpeg|gif|webp)[;,])/i);
    }
  }
}

describe('sanitizeSvg repairs and keeps what is safe', () => {
  it('keeps only the first of a repeated root attribute and the result parses', () => {
    const out = sanitizeSvg(
      `<svg ${SVG_NS} xmlns="http://www.w3.org/2000/svg" width="10" WIDTH="20"><g/></svg>`,
    );
    parseSvg(out);
    expect(out.match(/xmlns=/g)).toHaveLength(1);
    expect(out).toContain('width="10"');
    expect(out).not.toMatch(/width="20"/i);
  });

  it('declares the XLink namespace whenever an XLink attribute survives', () => {
    const out = sanitizeSvg(svg(`<image xlink:href="${PNG}" width="1" height="1"/>`));
    parseSvg(out);
    expect(out).toContain('xmlns:xlink="http://www.w3.org/1999/xlink"');
    expect(out).toContain(`xlink:href="${PNG}"`);
  });

  it.each([
    [
      'fill and fragment stroke kept, background url dropped',
      'fill: red; background: url(http://x/y.png); stroke: url(#grad)',
      'fill:red;stroke:url(#grad)',
    ],
    ['file url becomes none', 'fill: url(pattern.svg)', 'fill:none'],
    ['a value with < is dropped', 'fill: red; stroke: <b>', 'fill:red'],
    ['no allowed property removes it all', 'background: red; position: fixed', ''],
    ['escaped property names are decoded', 'f\\69ll: blue', 'fill:blue'],
    ['an escaped semicolon does not split', 'font-family: a\\;b', 'font-family:a\\;b'],
    ['url written with escapes is caught', 'fill: u\\72l(http://x)', 'fill:none'],
    ['an unclosed url cuts the rest', 'fill: url(#a; stroke: red', 'fill:none'],
    [
      'raster data URIs are allowed',
      'fill: url("data:image/png;base64,AAAA")',
      'fill:url("data:image/png;base64,AAAA")',
    ],
  ])('style attribute: %s', (_name, style, expected) => {
    expect(filterStyleAttribute(style)).toBe(expected);
    const out = sanitizeSvg(
      svg(
        `<rect width="1" height="1" style="${style.replace(/"/g, '&quot;').replace(/</g, '&lt;')}"/>`,
      ),
    );
    const rect = parseSvg(out).querySelector('rect');
    expect(rect?.getAttribute('style') ?? '').toBe(expected);
  });

  it.each([
    ['@import loses the whole rule', '@import url(http://x/a.css); .a{fill:red}', ' .a{fill:red}'],
    ['@import with a string', '@import "http://x/a.css" screen; .a{fill:red}', ' .a{fill:red}'],
    ['a remote url becomes none', '.a{fill:url(http://x/p.png)}', '.a{fill:none}'],
    ['a fragment url stays', '.a{fill:url(#p)}', '.a{fill:url(#p)}'],
    ['an svg data URI becomes none', ".a{fill:url('data:image/svg+xml,<svg/>')}", '.a{fill:none}'],
    ['escaped url is caught', '.a{fill:\\75rl(http://x)}', '.a{fill:none}'],
    ['identifier ending in url is caught', '.a{fill:xurl(http://x)}', '.a{fill:xnone}'],
    ['a comment between url and ( is caught', '.a{fill:url/**/(http://x)}', '.a{fill:none}'],
    [
      'an unclosed comment cuts the rest',
      '.a{fill:red} /* .b{fill:url(http://x)}',
      '.a{fill:red} ',
    ],
    ['strings are copied untouched', '.a::after{content:"url(x)"}', '.a::after{content:"url(x)"}'],
    [
      'image-set with an address string',
      '.a{fill:-webkit-image-set("http://x/a.png" 1x)}',
      '.a{fill:-webkit-none}',
    ],
    [
      'image-set with a url inside',
      '.a{fill:image-set(url(http://x/a.png) 1x)}',
      '.a{fill:image-set(none 1x)}',
    ],
    [
      'image-set of fragments',
      '.a{fill:image-set("#p" 1x, url(#q) 2x)}',
      '.a{fill:image-set("#p" 1x, url(#q) 2x)}',
    ],
  ])('style element: %s', (_name, css, expected) => {
    const out = sanitizeSvg(
      svg(`<style>${css.replace(/&/g, '&amp;').replace(/</g, '&lt;')}</style><g/>`),
    );
    expect(parseSvg(out).querySelector('style')?.textContent).toBe(expected);
  });

  it.each([
    ['a base64 PNG', 'href', PNG, true],
    ['a base64 JPEG in xlink:href', 'xlink:href', 'data:image/jpeg;base64,/9j/4AAQ', true],
    ['a remote URL', 'href', 'http://example.test/a.png', false],
    ['an SVG data URI', 'href', 'data:image/svg+xml;base64,PHN2Zy8+', false],
    ['characters outside base64', 'href', 'data:image/png;base64,AAAA$', false],
    ['upper-case scheme', 'href', 'DATA:image/png;base64,AAAA', false],
  ])('image with %s: kept=%s', (_name, attribute, value, kept) => {
    const out = sanitizeSvg(svg(`<image ${attribute}="${value}" width="1" height="1"/>`));
    const image = parseSvg(out).querySelector('image');
    expect(image).not.toBeNull();
    const survived =
      image?.getAttribute('href') ?? image?.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
    expect(survived ?? null).toBe(kept ? value : null);
  });

  it('keeps ordinary diagram markup, text and data attributes', () => {
    const input = svg(
      '<defs><marker id="m"><path d="M0,0L1,1"/></marker></defs>' +
        '<g class="node" data-id="a" aria-label="A"><rect x="1" y="1" width="5" height="5" fill="#fff"/>' +
        '<text x="2" y="3">A &amp; B&#160;C &lt; D</text></g>',
      ' viewBox="0 0 10 10"',
    );
    const doc = parseSvg(sanitizeSvg(input));
    expect(doc.documentElement.getAttribute('viewBox')).toBe('0 0 10 10');
    expect(doc.querySelector('marker path')?.getAttribute('d')).toBe('M0,0L1,1');
    expect(doc.querySelector('g')?.getAttribute('data-id')).toBe('a');
    expect(doc.querySelector('text')?.textContent).toBe('A & B\u00a0C < D');
  });
});

describe('sanitizeSvg removes everything executable or external', () => {
  it.each([
    ['script element', '<script>alert(1)</script>'],
    ['script with xlink', '<script xlink:href="http://x/a.js"/>'],
    ['event attribute', '<rect width="1" height="1" onclick="alert(1)" onload="alert(2)"/>'],
    ['javascript link', '<a href="javascript:alert(1)"><text>x</text></a>'],
    ['xlink javascript link', '<a xlink:href="javascript:alert(1)"><text>x</text></a>'],
    [
      'data html link',
      '<a href="data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;"><text>x</text></a>',
    ],
    ['plain web link', '<a href="https://example.test/"><text>x</text></a>'],
    [
      'foreignObject',
      '<foreignObject><div xmlns="http://www.w3.org/1999/xhtml"><img src="x" onerror="alert(1)"/></div></foreignObject>',
    ],
    ['use of an outside document', '<use href="http://x/sprite.svg#a"/>'],
    [
      'animate setting href',
      '<a><animate attributeName="href" to="javascript:alert(1)"/><text>x</text></a>',
    ],
    ['set element', '<a><set attributeName="href" to="javascript:alert(1)"/><text>x</text></a>'],
    [
      'animateTransform',
      '<g><animateTransform attributeName="transform" type="rotate" from="0" to="90"/></g>',
    ],
    [
      'filter primitives',
      '<filter id="f"><feImage href="http://x/a.png"/><feTurbulence/></filter>',
    ],
    ['css url exfiltration', '<style>.a{background:url(http://x/?leak)}</style>'],
    ['css import exfiltration', '<style>@import url(//x.example/a.css);</style>'],
    ['css escaped url', '<style>.a{background:u\\72l(http://x)}</style>'],
    ['css escaped u', '<style>.a{background:\\75rl(http://x)}</style>'],
    ['css import with escapes', '<style>@\\69mport "http://x/a.css";</style>'],
    ['css image-set string', '<style>.a{background:image-set("https://x/a.png" 1x)}</style>'],
    ['style attribute url', '<rect width="1" height="1" style="fill:url(http://x/a)"/>'],
    ['image with remote src', '<image src="http://x/a.png" href="http://x/b.png"/>'],
    ['iframe in svg', '<iframe src="http://x"></iframe>'],
  ])('%s', (_name, body) => {
    expectInert(sanitizeSvg(svg(body)));
  });
});

describe('sanitizeSvg refuses what is not SVG', () => {
  it.each([
    [
      'an HTML page holding an SVG',
      `<html><body>${svg('<g/>')}</body></html>`,
      'Renderer did not return an SVG document.',
    ],
    ['plain text', 'Syntax error in text', 'Renderer did not return an SVG document.'],
    ['truncated SVG', `<svg ${SVG_NS}><g><rect`, 'Renderer returned malformed SVG.'],
    [
      'svg nested in another root',
      `<root><svg ${SVG_NS}/></root>`,
      'Renderer returned malformed SVG.',
    ],
  ])('%s', (_name, input, message) => {
    expect(() => sanitizeSvg(input)).toThrow(new TypeError(message));
  });
});

describe('root tag and background helpers', () => {
  it('finds the root tag past quoted ">" characters', () => {
    const text = `<?xml version="1.0"?><svg ${SVG_NS} data-x="a>b"><g/></svg>`;
    const root = findRootSvgTag(text);
    expect(text.slice(root?.start, root?.end)).toBe(`<svg ${SVG_NS} data-x="a>b">`);
    expect(findRootSvgTag('<svg width="1"')).toBeUndefined();
  });

  it('paints the dark background once, as the first child, and never into a self-closing root', () => {
    const once = applyBackground(svg('<g/>'), 'dark');
    expect(once).toBe(
      `<svg ${SVG_NS}><rect data-diagram-background="dark" width="100%" height="100%" fill="#0b1220" pointer-events="none"/><g/></svg>`,
    );
    expect(hasDiagramBackground(once)).toBe(true);
    expect(applyBackground(once, 'white')).toBe(once);
    expect(applyBackground(`<svg ${SVG_NS}/>`, 'dark')).toBe(`<svg ${SVG_NS}/>`);
    expect(applyBackground(svg('<g/>'), undefined)).toBe(svg('<g/>'));
  });

  it('marks dark theme once, only for "dark"', () => {
    expect(markDarkTheme(svg(''), 'dark')).toBe(`<svg data-diagram-theme="dark" ${SVG_NS}></svg>`);
    expect(markDarkTheme(markDarkTheme(svg(''), 'dark'), 'dark')).toBe(
      markDarkTheme(svg(''), 'dark'),
    );
    expect(markDarkTheme(svg(''), 'light')).toBe(svg(''));
  });
});
