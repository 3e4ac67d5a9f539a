// The source editor in the real window: its accessible label follows the language, its theme
// follows the appearance, and text the workspace puts into it is one undoable step.
import { appendFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { beforeAll, describe, expect, it } from 'vitest';
import {
  clickAction,
  editorKeys,
  editorLines,
  launchWorkspace,
  pickAppearance,
  typeAtEnd,
} from './diagramViews';
import { useSession, type App } from './harness';

const session = useSession();
let dialogScript: string;

beforeAll(() => {
  dialogScript = join(session().root, 'dialogs.jsonl');
  writeFileSync(dialogScript, '');
});

const editorLabel = (app: App) =>
  app.run(() => document.querySelector('.source-editor textarea')?.getAttribute('aria-label'));
const editorIsDark = (app: App) =>
  app.run(() =>
    document.querySelector('.source-editor .monaco-editor')!.classList.contains('vs-dark'),
  );
const isDirty = (app: App) => app.run(() => !!document.querySelector('.toolbar .file-state'));

async function openExample(app: App, name: string): Promise<void> {
  await app.driver
    .findElement(
      By.xpath(`//button[contains(@class,"diagram-row")][.//*[normalize-space()="${name}"]]`),
    )
    .click();
}

describe('source editor', () => {
  it('is labelled by the language and follows the Dark appearance', async () => {
    const app = await launchWorkspace(session(), { theme: 'light' });
    try {
      expect(await editorLabel(app)).toBe('Mermaid source editor');
      expect(await editorIsDark(app)).toBe(false);

      await clickAction(app, 'new-plantuml');
      await app.waitFor(async () => (await editorLabel(app)) === 'PlantUML source editor');

      await pickAppearance(app, 'Appearance', 'Dark');
      await app.waitFor(() => editorIsDark(app));
    } finally {
      await app.quit();
    }
  });

  it('takes outside text as one step that Ctrl+Z undoes, and reports the undo', async () => {
    const app = await launchWorkspace(session(), {}, { DRIFTLANTERN_DIALOG_SCRIPT: dialogScript });
    try {
      const starter = JSON.stringify(await editorLines(app));
      await openExample(app, 'Flowchart');
      await app.waitFor(async () => {
        const lines = JSON.stringify(await editorLines(app));
        return lines !== '[]' && lines !== starter;
      });
      const template = await editorLines(app);

      await typeAtEnd(app, '\nEdited --> ByHand');
      await app.waitFor(() => isDirty(app));
      const edited = await editorLines(app);
      expect(edited.at(-1)).toContain('Edited --> ByHand');

      // The same template again keeps the document id, so the editor keeps its history.
      appendFileSync(
        dialogScript,
        `${JSON.stringify({ dialog: 'message', button: 'Discard changes' })}\n`,
      );
      await openExample(app, 'Flowchart');
      await app.waitFor(async () => !(await isDirty(app)));
      expect(await editorLines(app)).toEqual(template);

      await editorKeys(app, Key.chord(Key.CONTROL, 'z'));
      await app.waitFor(
        async () => JSON.stringify(await editorLines(app)) === JSON.stringify(edited),
      );
      await app.waitFor(() => isDirty(app));
    } finally {
      await app.quit();
    }
  });
});
