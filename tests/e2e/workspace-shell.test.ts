// The workspace shell in the real window: the menu's and the toolbar's Settings, and provider keys moving from local storage into the real keyring. (The question
// before a window with unsaved text closes is a story of the foundation tests: it needs the
// program without WebDriver.)
import { By } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { useSession, type App } from './harness';
import { SETTINGS_KEY, workspaceSettings } from './workspaceViews';

const session = useSession();

async function launchWorkspace(
  record: Record<string, unknown> = {},
  env: Record<string, string> = {},
): Promise<App> {
  const app = await session().launch({
    env,
    localStorage: workspaceSettings(record),
  });
  await app.waitFor('.app .toolbar');
  return app;
}

const isPressed = (app: App, action: string) =>
  app.run(
    (key: string) => document.querySelector(`[data-action="${key}"]`)?.getAttribute('aria-pressed'),
    action,
  );

describe('workspace shell', () => {
  it("keeps the settings panel open on the menu's Settings; the toolbar button closes it", async () => {
    const app = await launchWorkspace();
    try {
      await app.driver.findElement(By.css('[data-action="settings"]')).click();
      await app.waitFor('.settings-panel');
      expect(await isPressed(app, 'settings')).toBe('true');

      await app.key('ctrl+comma');
      // Give the menu event time to arrive; it must not toggle the panel away.
      await new Promise((resolve) => setTimeout(resolve, 700));
      expect(await app.run(() => !!document.querySelector('.settings-panel'))).toBe(true);

      await app.driver.findElement(By.css('[data-action="settings"]')).click();
      await app.waitFor(
        async () => !(await app.run(() => document.querySelector('.settings-panel'))),
      );
      expect(await isPressed(app, 'settings')).toBe('false');

      await app.key('ctrl+comma');
      await app.waitFor('.settings-panel');
    } finally {
      await app.quit();
    }
  });

  it('moves a legacy API key from local storage into the keyring', async () => {
    const app = await launchWorkspace({ openAIApiKey: 'sk-legacy-123', theme: 'dark' });
    try {
      await app.waitFor(async () => {
        const text = await app.run((key: string) => localStorage.getItem(key), SETTINGS_KEY);
        return typeof text === 'string' && !text.includes('sk-legacy-123');
      });
      const stored = JSON.parse(
        (await app.run((key: string) => localStorage.getItem(key), SETTINGS_KEY)) as string,
      );
      expect(stored).toMatchObject({ theme: 'dark', hasCompletedLLMSetup: true });
      expect(stored).not.toHaveProperty('openAIApiKey');
      expect(
        await app.invoke('read_credential', { service: SETTINGS_KEY, account: 'openAIApiKey' }),
      ).toBe('sk-legacy-123');
      expect(await app.run(() => document.querySelector('.key-store-state'))).toBeNull();
    } finally {
      await app.quit();
    }
  });

  it('without a reachable keyring keeps the legacy key in place and says keys last this run', async () => {
    const legacy = JSON.stringify({ hasCompletedLLMSetup: true, customApiKey: 'sk-kept' });
    const app = await launchWorkspace(
      { customApiKey: 'sk-kept' },
      { DBUS_SESSION_BUS_ADDRESS: `unix:path=${session().root}/no-bus` },
    );
    try {
      await app.waitFor('.toolbar .key-store-state');
      expect(
        await app.run(() => document.querySelector('.key-store-state')?.getAttribute('title')),
      ).toMatch(
        /^The system keyring could not be reached, so API keys are kept for this session only/,
      );
      expect(await app.run((key: string) => localStorage.getItem(key), SETTINGS_KEY)).toBe(legacy);
    } finally {
      await app.quit();
    }
  });
});
