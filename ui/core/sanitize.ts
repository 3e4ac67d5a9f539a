// The one gate every engine's SVG passes before it reaches the page or a file: the
// text must be a well-formed standalone SVG document, and nothing in it may run
// script, load anything from outside or animate.

import createDOMPurify, { type Config, type DOMPurify } from 'dompurify';
import { filterCssUrls, filterStyleAttribute } from './cssUrlFilter';
import { dedupeRootAttributes, ensureXlinkNamespace } from './svgRootTag';

export { allowedStyleProperties, filterCssUrls, filterStyleAttribute } from './cssUrlFilter';
export { findRootSvgTag, hasRootAttribute, markDarkTheme, type TagRange } from './svgRootTag';
export {
  applyBackground,
  backgroundColor,
  hasDiagramBackground,
  insertBackgroundRect,
} from './svgBackground';

const ENVIRONMENT_MESSAGE =
  'SVG sanitization requires a supported DOMPurify DOM environment; refusing to return unsanitized SVG.';
const NOT_SVG_MESSAGE = 'Renderer did not return an SVG document.';
const MALFORMED_MESSAGE = 'Renderer returned malformed SVG.';

const POLICY: Config = {
  USE_PROFILES: { svg: true, svgFilters: false },
  FORBID_ATTR: ['href', 'xlink:href', 'src'],
  FORBID_TAGS: ['animate', 'animateMotion', 'animateTransform', 'set'],
};

const RASTER_DATA_URI = /^data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/]+={0,2}$/;

const purifiers = new WeakMap<Window, DOMPurify>();

function installHooks(purifier: DOMPurify): void {
  purifier.addHook('uponSanitizeElement', (node, data) => {
    if (data.tagName === 'style' && node.textContent !== null) {
      node.textContent = filterCssUrls(node.textContent);
    }
  });
  purifier.addHook('uponSanitizeAttribute', (node, data) => {
    if (data.attrName === 'style') {
      data.attrValue = filterStyleAttribute(data.attrValue);
      if (data.attrValue === '') data.keepAttr = false;
      return;
    }
    const isLink = data.attrName === 'href' || data.attrName === 'xlink:href';
    if (isLink && node.nodeName.toLowerCase() === 'image' && RASTER_DATA_URI.test(data.attrValue)) {
      data.forceKeepAttr = true;
    }
  });
}

function purifierForThisWindow(): DOMPurify {
  const win = typeof window === 'undefined' ? undefined : window;
  if (!win || typeof win.DOMParser !== 'function' || typeof win.XMLSerializer !== 'function') {
    throw new TypeError(ENVIRONMENT_MESSAGE);
  }
  const existing = purifiers.get(win);
  if (existing) return existing;
  const purifier = createDOMPurify(win);
  if (!purifier.isSupported || typeof purifier.addHook !== 'function') {
    throw new TypeError(ENVIRONMENT_MESSAGE);
  }
  installHooks(purifier);
  purifiers.set(win, purifier);
  return purifier;
}

function assertWellFormedSvg(svg: string): void {
  if (!/<svg(?![\w:-])/i.test(svg) || /<html(?![\w:-])/i.test(svg)) {
    throw new TypeError(NOT_SVG_MESSAGE);
  }
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  const root = doc.documentElement;
  if (
    doc.getElementsByTagName('parsererror').length > 0 ||
    root?.localName.toLowerCase() !== 'svg'
  ) {
    throw new TypeError(MALFORMED_MESSAGE);
  }
}

// DOMPurify returns HTML serialisation, which writes U+00A0 as an entity XML does not know.
function xmlSafeEntities(markup: string): string {
  return markup.replace(/&nbsp;/g, '&#160;');
}

/** Sanitised SVG text; throws a TypeError instead of ever returning unsafe text. */
export function sanitizeSvg(svg: string): string {
  const purifier = purifierForThisWindow();
  const repaired = ensureXlinkNamespace(dedupeRootAttributes(svg));
  assertWellFormedSvg(repaired);
  const clean = purifier.sanitize(repaired, POLICY);
  return ensureXlinkNamespace(xmlSafeEntities(clean));
}
