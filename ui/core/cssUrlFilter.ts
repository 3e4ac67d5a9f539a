// CSS filters for SVG output: every url(...) that does not point inside the document
// or at an embedded raster image becomes `none`, @import rules go, and style
// attributes keep only presentation properties. The reader is deliberately simple and
// errs towards dropping text: an unclosed comment or parenthesis cuts the rest.

const ALLOWED_STYLE_PROPERTIES: ReadonlySet<string> = new Set([
  'alignment-baseline',
  'baseline-shift',
  'clip-path',
  'clip-rule',
  'color',
  'color-interpolation',
  'color-interpolation-filters',
  'direction',
  'display',
  'dominant-baseline',
  'fill',
  'fill-opacity',
  'fill-rule',
  'filter',
  'flood-color',
  'flood-opacity',
  'font',
  'font-family',
  'font-size',
  'font-size-adjust',
  'font-stretch',
  'font-style',
  'font-variant',
  'font-weight',
  'height',
  'image-rendering',
  'isolation',
  'letter-spacing',
  'lighting-color',
  'marker-end',
  'marker-mid',
  'marker-start',
  'mask',
  'max-height',
  'max-width',
  'min-height',
  'min-width',
  'mix-blend-mode',
  'opacity',
  'overflow',
  'paint-order',
  'shape-rendering',
  'stop-color',
  'stop-opacity',
  'stroke',
  'stroke-dasharray',
  'stroke-dashoffset',
  'stroke-linecap',
  'stroke-linejoin',
  'stroke-miterlimit',
  'stroke-opacity',
  'stroke-width',
  'text-anchor',
  'text-decoration',
  'text-overflow',
  'text-rendering',
  'text-transform',
  'transform',
  'transform-origin',
  'unicode-bidi',
  'vector-effect',
  'visibility',
  'white-space',
  'width',
  'word-spacing',
  'writing-mode',
]);

export const allowedStyleProperties: ReadonlySet<string> = ALLOWED_STYLE_PROPERTIES;

const NOT_FOUND = -1;

function isCssWhitespace(ch: string | undefined): boolean {
  return ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r' || ch === '\f';
}

function isHexDigit(ch: string | undefined): boolean {
  return ch !== undefined && /^[0-9a-fA-F]$/.test(ch);
}

function isIdentifierChar(ch: string): boolean {
  return /^[A-Za-z0-9_-]$/.test(ch) || ch.charCodeAt(0) >= 0x80;
}

interface Escape {
  readonly value: string;
  readonly end: number;
}

/** Reads the escape whose backslash stands at `start`. */
function readEscape(text: string, start: number): Escape {
  let i = start + 1;
  if (i >= text.length) return { value: '', end: i };
  if (!isHexDigit(text[i])) {
    const codePoint = text.codePointAt(i) ?? 0;
    const char = String.fromCodePoint(codePoint);
    return { value: char, end: i + char.length };
  }
  let hex = '';
  while (hex.length < 6 && isHexDigit(text[i])) hex += text[i++];
  if (isCssWhitespace(text[i])) i++;
  const codePoint = parseInt(hex, 16);
  const value =
    codePoint === 0 || codePoint > 0x10ffff ? '\ufffd' : String.fromCodePoint(codePoint);
  return { value, end: i };
}

/** Decodes every escape of a text. */
function decodeEscapes(text: string): string {
  let out = '';
  let i = 0;
  while (i < text.length) {
    if (text[i] === '\\') {
      const escape = readEscape(text, i);
      out += escape.value;
      i = escape.end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

interface Identifier {
  readonly name: string;
  readonly end: number;
}

/**
 * Reads an identifier (escapes decoded, lower case); nothing when none starts here.
 * Reading stops once the name is longer than `maxLength`, which keeps the url( search,
 * tried at every character, linear on long runs such as base64 text.
 */
function readIdentifier(text: string, start: number, maxLength = Infinity): Identifier | undefined {
  let name = '';
  let i = start;
  while (i < text.length && name.length <= maxLength) {
    const ch = text[i];
    if (ch === '\\') {
      const escape = readEscape(text, i);
      name += escape.value;
      i = escape.end;
    } else if (isIdentifierChar(ch)) {
      name += ch;
      i++;
    } else {
      break;
    }
  }
  return i === start ? undefined : { name: name.toLowerCase(), end: i };
}

/** End (exclusive) of the string opening at `start`, or the text's end when unclosed. */
function stringEnd(text: string, start: number): number {
  const quote = text[start];
  let i = start + 1;
  while (i < text.length) {
    if (text[i] === '\\') i += 2;
    else if (text[i] === quote) return i + 1;
    else i++;
  }
  return text.length;
}

/** End (exclusive) of the comment opening at `start`, or NOT_FOUND when unclosed. */
function commentEnd(text: string, start: number): number {
  const close = text.indexOf('*/', start + 2);
  return close === NOT_FOUND ? NOT_FOUND : close + 2;
}

function isQuote(ch: string | undefined): boolean {
  return ch === '"' || ch === "'";
}

function startsComment(text: string, i: number): boolean {
  return text[i] === '/' && text[i + 1] === '*';
}

/** Skips white space and comments; an unclosed comment runs to the end. */
function skipBlank(text: string, start: number): number {
  let i = start;
  while (i < text.length) {
    if (isCssWhitespace(text[i])) i++;
    else if (startsComment(text, i)) {
      const end = commentEnd(text, i);
      if (end === NOT_FOUND) return text.length;
      i = end;
    } else break;
  }
  return i;
}

/** Index of the ")" matching the "(" at `open`, or NOT_FOUND (also for an unclosed comment). */
function matchingParen(text: string, open: number): number {
  let depth = 0;
  let i = open;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '\\') i += 2;
    else if (isQuote(ch)) i = stringEnd(text, i);
    else if (startsComment(text, i)) {
      const end = commentEnd(text, i);
      if (end === NOT_FOUND) return NOT_FOUND;
      i = end;
    } else {
      if (ch === '(') depth++;
      else if (ch === ')' && --depth === 0) return i;
      i++;
    }
  }
  return NOT_FOUND;
}

/**
 * Index of the next `stop` character outside strings, comments and parentheses, or
 * NOT_FOUND. Escapes are skipped as units; an unclosed comment runs to the end.
 */
function findTopLevel(text: string, start: number, stop: string): number {
  let depth = 0;
  let i = start;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '\\') i += 2;
    else if (isQuote(ch)) i = stringEnd(text, i);
    else if (startsComment(text, i)) {
      const end = commentEnd(text, i);
      if (end === NOT_FOUND) return NOT_FOUND;
      i = end;
    } else {
      if (ch === stop && depth === 0) return i;
      if (ch === '(') depth++;
      else if (ch === ')' && depth > 0) depth--;
      i++;
    }
  }
  return NOT_FOUND;
}

function removeComments(text: string): string {
  return text.replace(/\/\*[\s\S]*?(\*\/|$)/g, '');
}

function trimCss(text: string): string {
  return text.replace(/^[ \t\n\r\f]+|[ \t\n\r\f]+$/g, '');
}

const SAFE_DATA_URI = /^data:image\/(png|jpeg|gif|webp)[;,]/i;

/** True when a url(...) argument points inside the document or at an embedded raster image. */
export function isAllowedCssUrl(argument: string): boolean {
  let value = trimCss(argument);
  if (value.length >= 2 && isQuote(value[0]) && value[value.length - 1] === value[0]) {
    value = value.slice(1, -1);
  }
  value = trimCss(removeComments(decodeEscapes(value)));
  return value.startsWith('#') || SAFE_DATA_URI.test(value);
}

// Functions whose arguments the browser fetches. image-set() also takes plain strings
// as addresses, so each of its strings must pass the same rule as a url().
const URL_FUNCTIONS: ReadonlySet<string> = new Set(['url', 'image-set']);

function imageSetAllowed(argument: string): boolean {
  for (let i = 0; i < argument.length;) {
    if (argument[i] === '\\') i += 2;
    else if (isQuote(argument[i])) {
      const end = stringEnd(argument, i);
      if (!isAllowedCssUrl(argument.slice(i, end))) return false;
      i = end;
    } else i++;
  }
  return true;
}

/** Filters a style sheet or a declaration value: see the module comment. */
export function filterCssUrls(css: string): string {
  let out = '';
  let i = 0;
  while (i < css.length) {
    const ch = css[i];
    if (isQuote(ch)) {
      const end = stringEnd(css, i);
      out += css.slice(i, end);
      i = end;
      continue;
    }
    if (startsComment(css, i)) {
      const end = commentEnd(css, i);
      if (end === NOT_FOUND) break;
      out += css.slice(i, end);
      i = end;
      continue;
    }
    if (ch === '@' && readIdentifier(css, i + 1, 'import'.length)?.name === 'import') {
      const semicolon = findTopLevel(css, i, ';');
      i = semicolon === NOT_FOUND ? css.length : semicolon + 1;
      continue;
    }
    const identifier = readIdentifier(css, i, 'image-set'.length);
    const fetcher = identifier && URL_FUNCTIONS.has(identifier.name) ? identifier : undefined;
    if (fetcher) {
      const open = skipBlank(css, fetcher.end);
      if (css[open] === '(') {
        const close = matchingParen(css, open);
        if (close === NOT_FOUND) {
          out += 'none';
          break;
        }
        const argument = css.slice(open + 1, close);
        if (fetcher.name === 'url') {
          out += isAllowedCssUrl(argument) ? css.slice(i, close + 1) : 'none';
        } else {
          out += imageSetAllowed(argument)
            ? `${css.slice(i, open + 1)}${filterCssUrls(argument)})`
            : 'none';
        }
        i = close + 1;
        continue;
      }
    }
    out += ch;
    i++;
  }
  return out;
}

/** Splits a style attribute into declarations at top-level semicolons. */
function splitDeclarations(style: string): string[] {
  const declarations: string[] = [];
  let start = 0;
  for (;;) {
    const semicolon = findTopLevel(style, start, ';');
    if (semicolon === NOT_FOUND) {
      declarations.push(style.slice(start));
      return declarations;
    }
    declarations.push(style.slice(start, semicolon));
    start = semicolon + 1;
  }
}

function filterDeclaration(declaration: string): string | undefined {
  const nameStart = skipBlank(declaration, 0);
  const property = readIdentifier(declaration, nameStart);
  if (!property || !ALLOWED_STYLE_PROPERTIES.has(property.name)) return undefined;
  const colon = skipBlank(declaration, property.end);
  if (declaration[colon] !== ':') return undefined;
  const value = trimCss(filterCssUrls(declaration.slice(colon + 1)));
  if (value === '' || value.includes('<')) return undefined;
  return `${property.name}:${value}`;
}

/** Keeps the allowed presentation properties of a style attribute, URLs filtered. */
export function filterStyleAttribute(style: string): string {
  return splitDeclarations(style)
    .map(filterDeclaration)
    .filter((declaration): declaration is string => declaration !== undefined)
    .join(';');
}
