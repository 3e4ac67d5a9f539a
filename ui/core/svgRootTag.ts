// Text-level helpers for the root <svg> tag. Engines and the sanitiser work on SVG
// text, so these read and rewrite the start tag without parsing the whole document.

export interface TagRange {
  /** Index of the "<" of "<svg". */
  readonly start: number;
  /** Index just after the tag's closing ">". */
  readonly end: number;
}

const XLINK_NAMESPACE = 'http://www.w3.org/1999/xlink';

/** The first "<svg" tag (case-insensitive) up to its closing ">" outside quotes. */
export function findRootSvgTag(svg: string): TagRange | undefined {
  const match = /<svg\b/i.exec(svg);
  if (!match) return undefined;
  let quote: string | undefined;
  for (let i = match.index + 4; i < svg.length; i++) {
    const ch = svg[i];
    if (quote) {
      if (ch === quote) quote = undefined;
    } else if (ch === '"' || ch === "'") {
      quote = ch;
    } else if (ch === '>') {
      return { start: match.index, end: i + 1 };
    }
  }
  return undefined;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** Whether the root tag carries the attribute (whole name, case-insensitive). */
export function hasRootAttribute(svg: string, name: string): boolean {
  const root = findRootSvgTag(svg);
  if (!root) return false;
  const pattern = new RegExp(`(?<![\\w:.-])${escapeRegExp(name)}\\s*=`, 'i');
  return pattern.test(svg.slice(root.start, root.end));
}

function isSelfClosing(svg: string, root: TagRange): boolean {
  return svg[root.end - 2] === '/';
}

const ATTRIBUTE_TOKEN = /([^\s=/"'<>]+)(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'<>`]+))?/g;

/**
 * Drops later copies of a repeated root attribute (names compared in lower case);
 * the first occurrence wins. Tags that cannot be tokenised exactly stay as they are.
 */
export function dedupeRootAttributes(svg: string): string {
  const root = findRootSvgTag(svg);
  if (!root) return svg;
  const closing = isSelfClosing(svg, root) ? '/>' : '>';
  const attributeText = svg.slice(root.start + 4, root.end - closing.length);
  const tokens = [...attributeText.matchAll(ATTRIBUTE_TOKEN)];
  const squash = (text: string) => text.replace(/\s+/g, '');
  if (tokens.map((token) => squash(token[0])).join('') !== squash(attributeText)) return svg;

  const seen = new Set<string>();
  const kept: string[] = [];
  for (const token of tokens) {
    const name = token[1].toLowerCase();
    if (seen.has(name)) continue;
    seen.add(name);
    kept.push(token[0]);
  }
  if (kept.length === tokens.length) return svg;
  const rebuilt = `<svg${kept.length > 0 ? ' ' + kept.join(' ') : ''}${closing}`;
  return svg.slice(0, root.start) + rebuilt + svg.slice(root.end);
}

/** Declares the XLink namespace on the root when an xlink: attribute needs it. */
export function ensureXlinkNamespace(svg: string): string {
  if (!/[\s"']xlink:[^\s=/"'<>]*\s*=/.test(svg)) return svg;
  if (hasRootAttribute(svg, 'xmlns:xlink')) return svg;
  const root = findRootSvgTag(svg);
  if (!root) return svg;
  const at = root.start + 4;
  return `${svg.slice(0, at)} xmlns:xlink="${XLINK_NAMESPACE}"${svg.slice(at)}`;
}

/** Marks the SVG as drawn for a dark interface (once). */
export function markDarkTheme(svg: string, theme: string | undefined): string {
  if (theme !== 'dark' || hasRootAttribute(svg, 'data-diagram-theme')) return svg;
  const match = /<svg\b/.exec(svg);
  if (!match) return svg;
  const at = match.index + 4;
  return `${svg.slice(0, at)} data-diagram-theme="dark"${svg.slice(at)}`;
}

/** Inserts an attribute directly after the first "<svg" (case-insensitive). */
export function insertRootAttribute(svg: string, name: string, value: string): string {
  const match = /<svg/i.exec(svg);
  if (!match) return svg;
  const at = match.index + 4;
  return `${svg.slice(0, at)} ${name}="${escapeAttribute(value)}"${svg.slice(at)}`;
}

export function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

export { isSelfClosing };
