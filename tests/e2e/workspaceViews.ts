// Page helpers for the workspace tests: stored settings that skip the first-run setup, and
// typing into the source editor as a user does.
import { By, Key } from 'selenium-webdriver';
import type { App } from './harness';

export const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';

export function workspaceSettings(record: Record<string, unknown> = {}): Record<string, string> {
  return { [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: true, ...record }) };
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Types at the end of the source, then waits for the document to turn dirty. */
export async function typeInEditor(app: App, text: string): Promise<void> {
  // The editor takes input only once it has laid out its lines.
  await app.waitFor('.source-editor .monaco-editor .view-line', 30_000);
  for (let attempt = 0; attempt < 10; attempt += 1) {
    await app.driver.findElement(By.css('.source-editor .monaco-editor .view-lines')).click();
    if (await app.run(() => !!document.activeElement?.closest('.monaco-editor'))) break;
    await sleep(300);
  }
  // Separate commands: the driver keeps a modifier held until the end of a command.
  const input = app.driver.switchTo().activeElement();
  await input.sendKeys(Key.chord(Key.CONTROL, Key.END));
  // Line breaks as the Enter key: the driver types a bare "\n" as nothing.
  await input.sendKeys(
    ...text.split('\n').flatMap((line, i) => (i === 0 ? [line] : [Key.ENTER, line])),
  );
  await app.waitFor('.toolbar .file-state');
}
