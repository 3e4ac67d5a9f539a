// Page helpers for the editor, the preview and the export buttons of the real window.
import { By, Key } from 'selenium-webdriver';
import type { App, Session } from './harness';

export const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';
const EDITOR_INPUT = '.source-editor .monaco-editor textarea';

/** Starts the program past the first-run setup, with these settings stored. */
export async function launchWorkspace(
  session: Session,
  settings: Record<string, unknown> = {},
  env: Record<string, string> = {},
): Promise<App> {
  const app = await session.launch({
    binary: process.env.DRIFTLANTERN_BINARY,
    env,
    localStorage: { [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: true, ...settings }) },
  });
  await app.waitFor('.source-editor .view-line', 30_000);
  return app;
}

/** Clicks into the editor's text, once the (possibly just recreated) editor takes clicks. */
async function clickEditor(app: App): Promise<void> {
  await app.waitFor(async () => {
    await app.driver.findElement(By.css('.source-editor .view-lines')).click();
    return true;
  });
}

const XDOTOOL_MODIFIERS: Record<string, string> = {
  [Key.CONTROL]: 'ctrl',
  [Key.SHIFT]: 'shift',
  [Key.ALT]: 'alt',
};
const XDOTOOL_KEYS: Record<string, string> = {
  [Key.END]: 'End',
  [Key.HOME]: 'Home',
  [Key.BACK_SPACE]: 'BackSpace',
  [Key.DELETE]: 'Delete',
  [Key.RETURN]: 'Return',
  [Key.ENTER]: 'Return',
};

/**
 * Clicks into the editor's text and sends keys to it as the keyboard does. Chords made with
 * Key.chord go through the real X keyboard (xdotool): the driver would type the chord's
 * terminating NULL key as a character.
 */
export async function editorKeys(app: App, ...keys: string[]): Promise<void> {
  await clickEditor(app);
  for (const key of keys) {
    const modifiers: string[] = [];
    let rest = key;
    while (rest && XDOTOOL_MODIFIERS[rest[0]]) {
      modifiers.push(XDOTOOL_MODIFIERS[rest[0]]);
      rest = rest.slice(1);
    }
    if (modifiers.length === 0) {
      await app.driver.actions().sendKeys(key).perform();
      continue;
    }
    for (const pressed of rest.split(Key.NULL).join('')) {
      await app.key([...modifiers, XDOTOOL_KEYS[pressed] ?? pressed].join('+'));
    }
  }
}

/** Selects the whole text with Ctrl+A from the real keyboard. */
export async function selectAllSource(app: App): Promise<void> {
  await clickEditor(app);
  // The first key events after the window gains focus can be lost: check the selection.
  await app.waitFor(async () => {
    await app.key('ctrl+a');
    return app.run(
      () =>
        !!document.querySelector('.source-editor .selected-text') ||
        !document.querySelector('.source-editor .view-lines')?.textContent,
    );
  });
}

/** Types at the end of the text with real key events, one render per key. */
export async function typeAtEnd(app: App, text: string): Promise<void> {
  const keys = text.split('\n').flatMap((line, index) => (index ? [Key.RETURN, line] : [line]));
  await editorKeys(app, Key.chord(Key.CONTROL, Key.END), ...keys.filter(Boolean));
}

/** Replaces the whole text in one edit, as a paste does. */
export async function replaceSource(app: App, text: string): Promise<void> {
  await selectAllSource(app);
  await app.run(
    (css: string, value: string) => {
      const area = document.querySelector<HTMLTextAreaElement>(css)!;
      area.focus();
      document.execCommand('insertText', false, value);
    },
    EDITOR_INPUT,
    text,
  );
}

/** The editor's text as its view shows it (line by line). */
export const editorLines = (app: App) =>
  app.run(() =>
    Array.from(document.querySelectorAll('.source-editor .view-line')).map(
      (line) => line.textContent?.replace(/\u00a0/g, ' ') ?? '',
    ),
  );

/** The markup of the SVG on display, or null while none is shown. */
export const shownSvg = (app: App) =>
  app.run(() => document.querySelector('.preview-sheet > svg')?.outerHTML ?? null);

/**
 * Waits until the preview shows a diagram whose text contains `label`. A render that ran
 * out of time (the engines' limits are tight for a machine under heavy load) is asked for
 * again with the Render button, as a user would.
 */
export async function waitForDiagramWith(app: App, label: string, timeoutMs = 60_000) {
  let retries = 3;
  await app.waitFor(async () => {
    const state = await app.run((text: string) => {
      const svg = document.querySelector('.preview-sheet > svg');
      if (svg) return svg.textContent?.includes(text) ? 'shown' : 'other';
      const error = document.querySelector('.render-error pre')?.textContent ?? '';
      return /exceeded \d+ ms\.$/.test(error) ? 'timed-out' : 'waiting';
    }, label);
    if (state === 'timed-out' && retries-- > 0) await clickAction(app, 'render');
    return state === 'shown';
  }, timeoutMs);
}

/** The error text under "Render error", or null while no error is shown. */
export const shownError = (app: App) =>
  app.run(() => {
    const block = document.querySelector('.render-error');
    if (!block) return null;
    return {
      heading: block.querySelector('strong')?.textContent ?? '',
      text: block.querySelector('pre')?.textContent ?? '',
    };
  });

export const exportEnabled = (app: App) =>
  app.run(() =>
    ['export-svg', 'export-png'].map(
      (key) => !document.querySelector<HTMLButtonElement>(`[data-action="${key}"]`)?.disabled,
    ),
  );

export async function clickAction(app: App, action: string): Promise<void> {
  await app.driver.findElement(By.css(`[data-action="${action}"]`)).click();
}

/** Picks an option of one of the toolbar's appearance popovers. */
export async function pickAppearance(app: App, trigger: string, option: string): Promise<void> {
  await app.driver.findElement(By.css(`.appearance-trigger[aria-label="${trigger}"]`)).click();
  await app.driver
    .findElement(
      By.xpath(
        `//*[@role="option"][.//span[@class="option-label" and normalize-space()="${option}"]]`,
      ),
    )
    .click();
}

export const notice = (app: App) =>
  app.run(() => document.querySelector('.toolbar-notice')?.textContent ?? null);
