// Export in the real window: the SVG file holds what the preview shows, the PNG is drawn at
// twice the diagram's size on a canvas of at least 1600 x 1200, and a cancelled dialog
// writes nothing and clears the notice.
import {
  appendFileSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { beforeAll, describe, expect, it } from 'vitest';
import {
  clickAction,
  exportEnabled,
  launchWorkspace,
  notice,
  replaceSource,
  waitForDiagramWith,
} from './diagramViews';
import { useSession, type App } from './harness';

const session = useSession();
let dialogScript: string;
let outDir: string;

beforeAll(() => {
  outDir = join(session().root, 'exports');
  mkdirSync(outDir);
});

/** Each program reads its dialog answers from the top of its own script. */
function freshDialogScript(): Record<string, string> {
  dialogScript = join(session().root, `dialogs-${Date.now()}.jsonl`);
  writeFileSync(dialogScript, '');
  return { DRIFTLANTERN_DIALOG_SCRIPT: dialogScript };
}

/** The next save dialog answers with this path, or is cancelled. */
const answerSaveDialog = (path: string | null) =>
  appendFileSync(
    dialogScript,
    `${JSON.stringify(path ? { dialog: 'save', path } : { dialog: 'save', cancel: true })}\n`,
  );

async function waitForFile(path: string): Promise<Buffer> {
  const deadline = Date.now() + 30_000;
  while (!existsSync(path)) {
    if (Date.now() > deadline) throw new Error(`${path} was not written`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  return readFileSync(path);
}

// 300 x 225 pt, that is 400 x 300 px: the PNG's minimum logical size is 800 x 600.
const SMALL_DIAGRAM =
  'digraph G {\ngraph [size="4.16667,3.125!", ratio=fill, pad=0, margin=0];\nLeft -> Right;\n}';

async function showSmallGraphviz(app: App): Promise<void> {
  await waitForDiagramWith(app, 'Vector');
  await clickAction(app, 'new-graphviz');
  await waitForDiagramWith(app, 'Renderer');
  await replaceSource(app, SMALL_DIAGRAM);
  await waitForDiagramWith(app, 'Right');
  await app.waitFor(async () => (await exportEnabled(app)).every(Boolean));
}

describe('export', () => {
  it('writes the displayed SVG and a PNG at twice its size, transparent beyond it', async () => {
    const app = await launchWorkspace(
      session(),
      { previewBackground: 'gray' },
      freshDialogScript(),
    );
    try {
      await showSmallGraphviz(app);

      const svgPath = join(outDir, 'small.svg');
      answerSaveDialog(svgPath);
      await clickAction(app, 'export-svg');
      const written = (await waitForFile(svgPath)).toString('utf8');
      expect(written).toMatch(/^<svg[^>]* width="300pt" height="225pt"/);
      expect(written).toContain('fill="#6b7280"');
      // Parsed the way the preview parses it, the file is exactly what is on display.
      const sameAsShown = await app.run((text: string) => {
        const parsed = document.createElement('div');
        parsed.innerHTML = text;
        return parsed.innerHTML === document.querySelector('.preview-sheet')!.innerHTML;
      }, written);
      expect(sameAsShown).toBe(true);

      const pngPath = join(outDir, 'small.png');
      answerSaveDialog(pngPath);
      await clickAction(app, 'export-png');
      const png = PNG.sync.read(await waitForFile(pngPath));
      expect([png.width, png.height]).toEqual([1600, 1200]);
      const pixel = (x: number, y: number) => {
        const at = (y * png.width + x) * 4;
        return [...png.data.subarray(at, at + 4)];
      };
      // Inside the diagram its own background rectangle paints Gray; beyond it, nothing.
      for (const [x, y] of [
        [4, 4],
        [795, 595],
        [400, 20],
      ]) {
        expect(pixel(x, y), `pixel ${x},${y}`).toEqual([107, 114, 128, 255]);
      }
      for (const [x, y] of [
        [805, 4],
        [4, 605],
        [1599, 1199],
        [1200, 300],
      ]) {
        expect(pixel(x, y)[3], `alpha at ${x},${y}`).toBe(0);
      }
      expect(await notice(app)).toBeNull();
    } finally {
      await app.quit();
    }
  });

  it('writes nothing when either dialog is cancelled, and clears the notice', async () => {
    const app = await launchWorkspace(session(), {}, freshDialogScript());
    try {
      await showSmallGraphviz(app);
      const before = readdirSync(outDir);
      const missingFolder = join(outDir, 'no-such-folder');

      for (const [action, failure] of [
        ['export-svg', 'Could not export SVG: '],
        ['export-png', 'Could not export PNG: '],
      ]) {
        answerSaveDialog(join(missingFolder, 'diagram.out'));
        await clickAction(app, action);
        await app.waitFor(async () => (await notice(app))?.startsWith(failure) ?? false);

        answerSaveDialog(null);
        await clickAction(app, action);
        await app.waitFor(async () => (await notice(app)) === null);
      }
      expect(readdirSync(outDir)).toEqual(before);
    } finally {
      await app.quit();
    }
  });
});
