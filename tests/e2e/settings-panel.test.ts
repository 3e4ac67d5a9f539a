// The settings panel in the real window: footer states, model refresh against a loopback
// provider, the built-in engine notes, prompt resets and the panel's own appearance values.
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../fakes/modelProvider';
import { startSession, type App, type Session } from './harness';
import {
  SETTINGS_KEY,
  choose,
  clickButton,
  hasControl,
  storedSettings,
  textOf,
  valueOf,
  waitForText,
} from './settingsViews';

// One window for the whole file (starting the program is the slow part); every test opens
// the panel afresh from the record the previous tests left.
let session: Session;
let fake: FakeProvider;
let app: App;

beforeAll(async () => {
  fake = await startFakeProvider();
  session = await startSession();
  app = await session.launch({
    localStorage: {
      [SETTINGS_KEY]: JSON.stringify({
        hasCompletedLLMSetup: true,
        ollamaEndpoint: fake.url,
        mermaidTheme: 'forest',
        prompts: { fix: { system: 'fix system', user: 'my fix {{DIAGRAM}}' } },
      }),
    },
  });
  await app.waitFor('.app');
});
afterAll(async () => {
  await app?.quit();
  await session?.dispose();
  await fake?.close();
});
beforeEach(() => fake.reset());

async function openSettings(): Promise<void> {
  await app.driver.findElement(By.css('button[data-action="settings"]')).click();
  await app.waitFor('.settings-panel');
}

async function closeSettings(): Promise<void> {
  await clickButton(app.driver, 'Cancel');
  await app.driver.wait(async () => (await textOf(app.driver, '.settings-panel')) === null, 5000);
}

const footer = '.settings-footer .settings-status';

describe('settings panel', () => {
  it('reads "Changes are not saved" until Save, then "Saved" until the next change', async () => {
    const driver = app.driver;
    await openSettings();
    expect(await textOf(driver, footer)).toBe('Changes are not saved');
    await clickButton(driver, 'Save');
    await waitForText(driver, footer, 'Saved');
    expect(await textOf(driver, '.settings-panel')).not.toBeNull();
    await choose(driver, 'App appearance', 'Dark');
    await waitForText(driver, footer, 'Changes are not saved');
    await closeSettings();
    expect((await storedSettings(driver))?.theme).toBe('system');
  });

  it('finds a single model, says so in the singular and selects it', async () => {
    fake.set({ ollamaModels: ['solo:1b'] });
    const driver = app.driver;
    await openSettings();
    await clickButton(driver, 'Models');
    await clickButton(driver, 'Refresh models');
    await waitForText(driver, '.settings-inline .settings-status', '1 model found');
    expect(await valueOf(driver, 'Model')).toBe('solo:1b');
    expect(await textOf(driver, footer)).toBe('Changes are not saved');
    await clickButton(driver, 'Save');
    await waitForText(driver, footer, 'Saved');
    expect((await storedSettings(driver))?.model).toBe('solo:1b');
    await closeSettings();
  });

  it('hides the provider fields for the built-in engine and shows both notes', async () => {
    const driver = app.driver;
    await openSettings();
    await choose(driver, 'Provider', 'Built-in Engine');
    for (const label of ['Endpoint', 'API key', 'Temperature', 'Stream responses']) {
      expect(await hasControl(driver, label), label).toBe(false);
    }
    expect(await textOf(driver, '.settings-note')).toBe(
      'The built-in model engine is a macOS-only feature. Use Ollama, LM Studio, or a custom compatible provider in Desktop.',
    );
    await clickButton(driver, 'Models');
    expect(await textOf(driver, '.settings-note')).toBe(
      'Model downloads and on-device inference are not available in this Desktop build.',
    );
    await closeSettings();
  });

  it('leaves the stored prompts alone after Reset prompts and Cancel', async () => {
    const driver = app.driver;
    const fixUser = `return document.querySelectorAll('[data-template="fix"] textarea')[1].value;`;
    await openSettings();
    await clickButton(driver, 'Prompts');
    expect(await app.run<string>(fixUser)).toBe('my fix {{DIAGRAM}}');
    await clickButton(driver, 'Reset prompts to default');
    expect(await app.run<string>(fixUser)).toContain('Render error:');
    await closeSettings();

    expect(await storedSettings(driver)).toMatchObject({
      prompts: { fix: { user: 'my fix {{DIAGRAM}}' } },
    });
    await openSettings();
    await clickButton(driver, 'Prompts');
    expect(await app.run<string>(fixUser)).toBe('my fix {{DIAGRAM}}');
    await closeSettings();
  });

  it('puts back its own Mermaid theme over one chosen from the toolbar meanwhile', async () => {
    const driver = app.driver;
    await openSettings();
    // The panel may cover the toolbar's pickers, so they are clicked from the page.
    await app.run(`document.querySelector('button[title="Mermaid color theme"]').click();`);
    await app.waitFor('.theme-popover');
    await app.run(`
      const options = [...document.querySelectorAll('.theme-popover [role="option"], .theme-popover button')];
      options.find((option) => option.textContent.includes('Ocean')).click();
    `);
    await driver.wait(async () => (await storedSettings(driver))?.mermaidTheme === 'ocean', 5000);
    expect(await textOf(driver, '.settings-panel')).not.toBeNull();

    await clickButton(driver, 'Save');
    await waitForText(driver, footer, 'Saved');
    expect((await storedSettings(driver))?.mermaidTheme).toBe('forest');
    await closeSettings();
  });
});
