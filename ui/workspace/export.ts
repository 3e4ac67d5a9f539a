// Writes the diagram the preview shows to a file the user picks: SVG as text, PNG rasterised
// here at twice the diagram's size. Export never renders; it takes the SVG it is given.
import { saveDialog, writeBinaryFile, writeTextFile } from '../host';

export const EXPORT_REFUSED_NOTICE = 'Render the current document successfully before exporting.';
export const PNG_DECODE_FAILED = 'The rendered SVG could not be converted to PNG.';
export const PNG_NO_CANVAS = 'Your system could not create a PNG canvas.';
export const PNG_ENCODE_FAILED = 'Your system could not encode the PNG image.';

const PNG_SCALE = 2;
const PNG_MIN_WIDTH = 800;
const PNG_MIN_HEIGHT = 600;

/** What an export needs from the workspace, captured when the export starts. */
export interface ExportSnapshot {
  canExport: boolean;
  svg: string;
}

/** The notice an export leaves in the toolbar; null clears it. */
export type ExportNotice = string | null;

function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

async function chooseExportPath(extension: string): Promise<string | null> {
  const path = await saveDialog({
    defaultPath: `diagram.${extension}`,
    filters: [{ name: extension.toUpperCase(), extensions: [extension] }],
  });
  return path || null;
}

/** Asks for a path and writes the text there; null when the dialog was cancelled. */
export async function exportTextFile(content: string, extension: string): Promise<string | null> {
  const path = await chooseExportPath(extension);
  if (!path) return null;
  await writeTextFile(path, content);
  return path;
}

/** Asks for a path and writes the bytes (values 0-255) there; null when cancelled. */
export async function exportBinaryFile(bytes: number[], extension: string): Promise<string | null> {
  const path = await chooseExportPath(extension);
  if (!path) return null;
  await writeBinaryFile(path, bytes);
  return path;
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(PNG_DECODE_FAILED));
    image.src = url;
  });
}

function encodePng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

/**
 * Rasterises SVG text at twice its natural size onto a canvas of at least 1600 x 1200,
 * anchored top-left and left transparent where the diagram does not reach.
 */
export async function svgToPngBytes(svg: string): Promise<number[]> {
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml;charset=utf-8' }));
  try {
    const image = await loadImage(url);
    const width = image.naturalWidth || image.width;
    const height = image.naturalHeight || image.height;
    const canvas = document.createElement('canvas');
    canvas.width = PNG_SCALE * Math.max(PNG_MIN_WIDTH, width);
    canvas.height = PNG_SCALE * Math.max(PNG_MIN_HEIGHT, height);
    const context = canvas.getContext('2d');
    if (!context) throw new Error(PNG_NO_CANVAS);
    context.scale(PNG_SCALE, PNG_SCALE);
    context.drawImage(image, 0, 0, width, height);
    const png = await encodePng(canvas);
    if (!png) throw new Error(PNG_ENCODE_FAILED);
    return Array.from(new Uint8Array(await png.arrayBuffer()));
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** Export SVG: the text exactly as displayed. Resolves to the toolbar notice. */
export async function exportSvg(snapshot: ExportSnapshot): Promise<ExportNotice> {
  if (!snapshot.canExport) return EXPORT_REFUSED_NOTICE;
  try {
    await exportTextFile(snapshot.svg, 'svg');
    return null;
  } catch (failure) {
    return `Could not export SVG: ${errorText(failure)}`;
  }
}

/** Export PNG. `rasterise` is replaceable where no real canvas exists (unit tests). */
export async function exportPng(
  snapshot: ExportSnapshot,
  rasterise: (svg: string) => Promise<number[]> = svgToPngBytes,
): Promise<ExportNotice> {
  if (!snapshot.canExport) return EXPORT_REFUSED_NOTICE;
  try {
    await exportBinaryFile(await rasterise(snapshot.svg), 'png');
    return null;
  } catch (failure) {
    return `Could not export PNG: ${errorText(failure)}`;
  }
}
