// Open, Save, Save As and the unsaved-changes question in the real window, with the host's
// dialogs answered from a script file.
import { appendFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { useSession, type App } from './harness';
import { typeInEditor, workspaceSettings } from './workspaceViews';

const session = useSession();

type DialogRequest = Record<string, unknown>;

interface ScriptedApp {
  app: App;
  answer: (line: object) => void;
  /** What the page asked the host's dialogs for, in order. */
  requests: () => DialogRequest[];
}

async function launchWithDialogs(name: string): Promise<ScriptedApp> {
  const script = join(session().root, `${name}.dialogs`);
  writeFileSync(script, '');
  const app = await session().launch({
    env: { DRIFTLANTERN_DIALOG_SCRIPT: script },
    localStorage: workspaceSettings(),
  });
  await app.waitFor('.app .toolbar');
  return {
    app,
    answer: (line) => appendFileSync(script, `${JSON.stringify(line)}\n`),
    requests: () =>
      existsSync(`${script}.requests`)
        ? readFileSync(`${script}.requests`, 'utf8')
            .split('\n')
            .filter(Boolean)
            .map((line) => JSON.parse(line) as DialogRequest)
        : [],
  };
}

// The editor draws spaces as no-break spaces and paints on animation frames: poll.
const editorText = async (app: App) =>
  (
    await app.run(() => document.querySelector('.source-editor .view-lines')?.textContent ?? '')
  ).replaceAll('\u00a0', ' ');

const click = async (app: App, action: string) =>
  (await app.driver.findElement(By.css(`[data-action="${action}"]`))).click();

const paneTitles = (app: App) =>
  app.run(() => [...document.querySelectorAll('.pane-title span')].map((s) => s.textContent));

describe('document files', () => {
  it('opens a .gv file as Graphviz under its own name', async () => {
    const file = join(session().root, 'flow.gv');
    writeFileSync(file, 'digraph { start -> finish }');
    const { app, answer, requests } = await launchWithDialogs('open');
    try {
      answer({ dialog: 'open', path: file });
      await click(app, 'open');
      await app.waitFor(async () => (await editorText(app)).includes('start -> finish'));
      expect(await paneTitles(app)).toEqual(['Graphviz source', 'Graphviz renderer']);
      expect(requests()).toHaveLength(1);
      expect(requests()[0]).toMatchObject({ dialog: 'open', multiple: false, directory: false });
      expect(requests()[0].filters).toEqual([
        {
          name: 'Diagrams',
          extensions: [
            'd2',
            'mmd',
            'mermaid',
            'puml',
            'plantuml',
            'pu',
            'uml',
            'dot',
            'gv',
            'graphviz',
            'md',
            'txt',
          ],
        },
      ]);
      expect(await app.run(() => document.querySelector('.file-state'))).toBeNull();
    } finally {
      await app.quit();
    }
  });

  it('saves an untitled D2 document as diagram.d2, then Save As proposes its path', async () => {
    const target = join(session().root, 'architecture.d2');
    const { app, answer, requests } = await launchWithDialogs('save');
    try {
      await click(app, 'new-d2');
      await app.waitFor(async () => (await paneTitles(app))[0] === 'D2 source');
      answer({ dialog: 'save', path: target });
      await click(app, 'save');
      await app.waitFor(() => {
        try {
          return readFileSync(target, 'utf8').startsWith('direction: right');
        } catch {
          return false;
        }
      });
      answer({ dialog: 'save', cancel: true });
      await click(app, 'save-as');
      await app.waitFor(() => requests().length === 2);

      const [save, saveAs] = requests();
      expect(save).toEqual({
        dialog: 'save',
        defaultPath: 'diagram.d2',
        filters: [{ name: 'D2', extensions: ['d2'] }],
      });
      expect(saveAs).toMatchObject({ dialog: 'save', defaultPath: target });
      expect(await app.run(() => document.querySelector('.file-state'))).toBeNull();
    } finally {
      await app.quit();
    }
  });

  it('marks typed text "Unsaved" and asks before New Mermaid replaces it; "Keep editing" keeps it', async () => {
    const { app, answer, requests } = await launchWithDialogs('discard');
    try {
      await typeInEditor(app, '\n  A --> Kept[Kept]');
      answer({ dialog: 'message', button: 'Keep editing' });
      await click(app, 'new-mermaid');
      await app.waitFor(() => requests().length === 1);

      expect(requests()[0]).toEqual({
        dialog: 'message',
        message:
          '"Untitled.mmd" has unsaved changes. Discard them and create a new Mermaid document?',
        title: 'Unsaved changes',
        kind: 'warning',
        ok: 'Discard changes',
        cancel: 'Keep editing',
      });
      // Give a wrongly discarding page the time to replace the document.
      await new Promise((resolve) => setTimeout(resolve, 500));
      expect(await app.run(() => document.querySelector('.file-state')?.textContent)).toBe(
        'Unsaved',
      );
      await app.waitFor(async () => (await editorText(app)).includes('A --> Kept[Kept]'));

      answer({ dialog: 'message', button: 'Discard changes' });
      await click(app, 'new-mermaid');
      await app.waitFor(async () => !(await app.run(() => document.querySelector('.file-state'))));
    } finally {
      await app.quit();
    }
  });
});
