// Paints the preview background into SVG text, so exported files look like the preview.

import { escapeAttribute, findRootSvgTag, hasRootAttribute, isSelfClosing } from './svgRootTag';

const BACKGROUND_COLORS: Readonly<Record<string, string>> = {
  dark: '#0b1220',
  black: '#000000',
  white: '#ffffff',
  gray: '#6b7280',
};

/** The colour of a preview background name; nothing for an unknown name. */
export function backgroundColor(name: string): string | undefined {
  return Object.hasOwn(BACKGROUND_COLORS, name) ? BACKGROUND_COLORS[name] : undefined;
}

/** Whether a background was already painted (root marker or a marked rect). */
export function hasDiagramBackground(svg: string): boolean {
  return (
    hasRootAttribute(svg, 'data-diagram-background') ||
    /<rect\b[^>]*?[\s"']data-diagram-background\s*=/i.test(svg)
  );
}

/** Inserts a full-size background rectangle as the root's first child. */
export function insertBackgroundRect(svg: string, marker: string, color: string): string {
  const root = findRootSvgTag(svg);
  if (!root || isSelfClosing(svg, root)) return svg;
  const rect =
    `<rect data-diagram-background="${escapeAttribute(marker)}" width="100%" height="100%"` +
    ` fill="${escapeAttribute(color)}" pointer-events="none"/>`;
  return svg.slice(0, root.end) + rect + svg.slice(root.end);
}

/** Paints the named preview background unless one is present; unknown names paint nothing. */
export function applyBackground(svg: string, name: string | undefined): string {
  if (!name || hasDiagramBackground(svg)) return svg;
  const color = backgroundColor(name);
  return color === undefined ? svg : insertBackgroundRect(svg, name, color);
}
