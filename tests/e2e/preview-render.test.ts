// The preview in the real window: live rendering while typing, rendering on demand with live
// rendering off, the error display, the canvas colour and renders caused by settings alone.
import { By, Key } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import {
  clickAction,
  exportEnabled,
  launchWorkspace,
  pickAppearance,
  replaceSource,
  selectAllSource,
  shownError,
  shownSvg,
  typeAtEnd,
  waitForDiagramWith,
} from './diagramViews';
import { useSession, type App } from './harness';

const session = useSession();
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function withWorkspace(
  settings: Record<string, unknown>,
  story: (app: App) => Promise<void>,
) {
  const app = await launchWorkspace(session(), settings);
  try {
    await waitForDiagramWith(app, 'Vector');
    await story(app);
  } finally {
    await app.quit();
  }
}

/** Marks the SVG on display so a later render can be told apart even with the same text. */
const markShownSvg = (app: App) =>
  app.run(() => {
    (document.querySelector('.preview-sheet > svg') as SVGElement & { __seen?: boolean }).__seen =
      true;
  });
const shownSvgIsNew = (app: App) =>
  app.run(() => {
    const svg = document.querySelector('.preview-sheet > svg') as
      (SVGElement & { __seen?: boolean }) | null;
    return !!svg && !svg.__seen;
  });

describe('preview', () => {
  it('renders while typing, ends a fast burst on the last text, shows render errors', async () => {
    await withWorkspace({}, async (app) => {
      await typeAtEnd(app, '\nA --> Z[TypedLive]');
      await waitForDiagramWith(app, 'TypedLive');
      await app.waitFor(async () => (await exportEnabled(app)).every(Boolean));

      // One sendKeys call: every key starts a render and abandons the one before.
      await typeAtEnd(app, '\nZ --> Q[Burst0123456789Final]');
      await waitForDiagramWith(app, 'Burst0123456789Final');
      const settled = await shownSvg(app);
      await sleep(1500); // late outcomes of abandoned renders must not replace it
      expect(await shownSvg(app)).toBe(settled);
      expect(await exportEnabled(app)).toEqual([true, true]);

      await selectAllSource(app);
      await app.key('BackSpace');
      await app.waitFor(async () => (await shownError(app)) !== null);
      expect(await shownError(app)).toEqual({
        heading: 'Render error',
        text: 'Diagram source is empty.',
      });
      expect(await exportEnabled(app)).toEqual([false, false]);

      await replaceSource(app, 'flowchart TD\nA --> B\nclick A "https://example.com/docs"');
      await app.waitFor(async () => (await shownError(app))?.text.startsWith('External') ?? false);
      expect((await shownError(app))?.text).toBe(
        'External URLs are disabled by default for local-first rendering (found "https://example.com/docs").',
      );
    });
  });

  it('colours canvas and sheet with the background and re-renders for a font size change', async () => {
    await withWorkspace({}, async (app) => {
      await pickAppearance(app, 'Preview background', 'Gray');
      await app.waitFor(() =>
        app.run(
          () =>
            document.querySelector('.preview-sheet > svg rect')?.getAttribute('fill') === '#6b7280',
        ),
      );
      expect(
        await app.run(() =>
          ['.preview-canvas', '.preview-sheet'].map(
            (css) => getComputedStyle(document.querySelector(css)!).backgroundColor,
          ),
        ),
      ).toEqual(['rgb(107, 114, 128)', 'rgb(107, 114, 128)']);

      await markShownSvg(app);
      await clickAction(app, 'settings');
      await app.waitFor('.settings-panel');
      const fontSize = await app.driver.findElement(
        By.xpath('//label[span[normalize-space()="Font size"]]//input'),
      );
      await fontSize.sendKeys(Key.ARROW_RIGHT);
      await app.driver.findElement(By.css('.settings-save')).click();
      await app.waitFor(() => shownSvgIsNew(app));
      expect(
        await app.run(
          () => getComputedStyle(document.querySelector('.source-editor .view-lines')!).fontSize,
        ),
      ).toBe('15px');
    });
  });

  it('with live rendering off keeps the last diagram until Render, and export waits for it', async () => {
    await withWorkspace({ liveRender: false }, async (app) => {
      await typeAtEnd(app, '\nA --> Z[OnlyAfterRender]');
      await sleep(1500);
      expect(await shownSvg(app)).not.toContain('OnlyAfterRender');
      expect(await exportEnabled(app)).toEqual([false, false]);

      // A settings change renders the last rendered text again, not the edited one.
      await markShownSvg(app);
      await pickAppearance(app, 'Mermaid color theme', 'Ocean');
      await app.waitFor(() => shownSvgIsNew(app));
      expect(await shownSvg(app)).not.toContain('OnlyAfterRender');
      expect(await exportEnabled(app)).toEqual([false, false]);

      await clickAction(app, 'render');
      await waitForDiagramWith(app, 'OnlyAfterRender');
      await app.waitFor(async () => (await exportEnabled(app)).every(Boolean));
    });
  });
});
