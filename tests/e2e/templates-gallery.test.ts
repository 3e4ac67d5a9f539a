// Templates in the real window: from the Templates panel (which then closes), from the
// sidebar's Examples (which leaves an open panel alone), and over unsaved work, where the
// user is asked first and "Keep editing" leaves everything as it was.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { typeAtEnd } from './diagramViews';
import { useSession, type App } from './harness';

const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';
const shots = process.env.LAYOUT_SHOTS ?? join(process.cwd(), 'build', 'screenshots');
mkdirSync(shots, { recursive: true });
const session = useSession();

async function launchWorkspace(env: Record<string, string> = {}): Promise<App> {
  const app = await session().launch({
    binary: process.env.LAYOUT_BINARY,
    env,
    localStorage: { [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: true }) },
  });
  await app.waitFor('.app .library-sidebar');
  return app;
}

const view = (app: App) =>
  app.run(() => ({
    panelOpen: document.querySelector('.template-panel') !== null,
    selected: [...document.querySelectorAll('.diagram-row.selected .diagram-name')].map(
      (e) => e.textContent,
    ),
    editorTitle: document.querySelector('.editor-pane .pane-title span')?.textContent,
    dirty: document.querySelector('.file-state') !== null,
  }));

const exampleRow = (app: App, name: string) =>
  app.driver.findElement(
    By.xpath(`//*[@id='example-diagrams']//button[.//*[@class='diagram-name' and .='${name}']]`),
  );

describe('templates', () => {
  it('loads from the panel and closes it; from the sidebar it leaves the panel open', async () => {
    const app = await launchWorkspace();
    try {
      await app.driver.findElement(By.css('[data-action="templates"]')).click();
      await app.waitFor('.template-panel');
      expect(
        await app.run(() => [
          document.querySelector('.template-panel h2')?.textContent,
          [...document.querySelectorAll('.template-card')].map((c) => c.textContent),
        ]),
      ).toEqual([
        'Templates',
        [
          'FlowchartMermaid · General',
          'API SequenceMermaid · Software',
          'ArchitectureMermaid · Software',
          'State DiagramMermaid · General',
          'System ArchitectureD2 · Software',
          'Request SequenceD2 · Software',
          'Data ModelD2 · Database',
          'Service SequencePlantUML · Software',
          'Graph ArchitectureGraphviz · Software',
        ],
      ]);
      await app.screenshot(join(shots, 'light-1280-template-panel.png'));

      await app.driver
        .findElement(By.xpath("//button[contains(@class,'template-card')][strong='API Sequence']"))
        .click();
      await app.waitFor(() => view(app).then((v) => !v.panelOpen));
      expect(await view(app)).toMatchObject({
        selected: ['API Sequence'],
        editorTitle: 'Mermaid source',
      });

      await app.driver.findElement(By.css('[data-action="templates"]')).click();
      await app.waitFor('.template-panel');
      await (await exampleRow(app, 'Data Model')).click();
      await app.waitFor(() => view(app).then((v) => v.editorTitle === 'D2 source'));
      expect(await view(app)).toMatchObject({ panelOpen: true, selected: ['Data Model'] });
    } finally {
      await app.quit();
    }
  });

  // The scripted dialogs note every question beside the script and take the answer from it.
  it('asks before replacing unsaved work; "Keep editing" keeps it all, panel included', async () => {
    const script = join(session().root, 'dialogs.jsonl');
    writeFileSync(script, '');
    const app = await launchWorkspace({ DRIFTLANTERN_DIALOG_SCRIPT: script });
    try {
      await app.waitFor('.source-editor .view-line', 30_000);
      await typeAtEnd(app, '\n  A --> Z[Mine]');
      await app.waitFor('.file-state');
      await app.driver.findElement(By.css('[data-action="templates"]')).click();
      await app.waitFor('.template-panel');

      writeFileSync(script, '{"dialog":"message","button":"Keep editing"}\n');
      await (await exampleRow(app, 'State Diagram')).click();
      const asked = `${script}.requests`;
      await app.waitFor(() => existsSync(asked) && readFileSync(asked, 'utf8').includes('\n'));
      expect(readFileSync(asked, 'utf8')).toContain('replace it with a template');
      expect(await view(app)).toEqual({
        panelOpen: true,
        selected: ['Untitled'],
        editorTitle: 'Mermaid source',
        dirty: true,
      });
    } finally {
      await app.quit();
    }
  });
});
