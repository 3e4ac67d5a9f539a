// The look in the real window: the Appearance popover switches themes at once and for good,
// "system" follows the desktop's colour scheme live, popovers close as menus do, the one
// breakpoint stacks editor over preview, and the collapsed sidebar is a narrow strip.
// Screenshots of each state land in $LAYOUT_SHOTS (default build/screenshots) for review.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, describe, expect, it } from 'vitest';
import { useSession, type App } from './harness';

const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';
const shots = process.env.LAYOUT_SHOTS ?? join(process.cwd(), 'build', 'screenshots');
mkdirSync(shots, { recursive: true });
const session = useSession();

async function launchWorkspace(record: Record<string, unknown> = {}, width = 1280): Promise<App> {
  const app = await session().launch({
    binary: process.env.LAYOUT_BINARY,
    localStorage: { [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: true, ...record }) },
  });
  await app.waitFor('.app .toolbar');
  await setWidth(app, width);
  return app;
}

async function setWidth(app: App, width: number): Promise<void> {
  await app.driver.manage().window().setRect({ width, height: 800 });
  await app.waitFor(() => app.run(() => window.innerWidth).then((w) => w === width), 5000);
}

const rootBackground = (app: App) =>
  app.run(() => getComputedStyle(document.querySelector('.app')!).backgroundColor);
const openPopovers = (app: App) =>
  app.run(() => [...document.querySelectorAll('.mac-popover')].map((p) => p.className));
const trigger = (app: App, title: string) =>
  app.driver.findElement(By.css(`.appearance-trigger[title="${title}"]`));

describe('themes', () => {
  it('Dark in the Appearance popover turns the workspace dark at once and after a restart', async () => {
    const app = await launchWorkspace({ theme: 'light' });
    try {
      expect(await rootBackground(app)).toBe('rgb(243, 244, 247)');
      await app.screenshot(join(shots, 'light-1280.png'));
      await (await trigger(app, 'Appearance')).click();
      await app.waitFor('.appearance-popover');
      await app.screenshot(join(shots, 'light-1280-appearance-popover.png'));
      await app.driver
        .findElement(By.xpath("//*[contains(@class,'appearance-popover')]//button[.='Dark']"))
        .click();

      expect(await openPopovers(app)).toEqual([]);
      expect(await app.run(() => document.querySelector('.app')!.className)).toBe('app theme-dark');
      expect(await rootBackground(app)).toBe('rgb(28, 28, 30)');
      expect(
        await app.run(() =>
          getComputedStyle(document.querySelector('.app')!).getPropertyValue('--accent').trim(),
        ),
      ).toBe('#007aff');
      await (await trigger(app, 'Appearance')).click();
      expect(
        await app.run(() =>
          [...document.querySelectorAll('.appearance-popover [role="option"]')].map((o) => [
            o.textContent,
            o.getAttribute('aria-selected'),
          ]),
        ),
      ).toEqual([
        ['System', 'false'],
        ['Light', 'false'],
        ['Dark✓', 'true'],
      ]);
      await app.screenshot(join(shots, 'dark-1280-appearance-popover.png'));
    } finally {
      await app.quit();
    }

    const again = await session().launch({ binary: process.env.LAYOUT_BINARY });
    try {
      await again.waitFor('.app.theme-dark');
      expect(await rootBackground(again)).toBe('rgb(28, 28, 30)');
    } finally {
      await again.quit();
    }
  });
});

// The desktop's colour scheme comes from the GTK theme name, published over XSETTINGS.
let xsettings: ChildProcess | undefined;
afterAll(() => {
  if (xsettings?.pid) process.kill(xsettings.pid, 'SIGTERM');
});

function publishThemeName(name: string): void {
  const config = join(session().root, 'xsettingsd.conf');
  writeFileSync(config, `Net/ThemeName "${name}"\n`);
  if (xsettings) {
    xsettings.kill('SIGHUP');
    return;
  }
  xsettings = spawn('xsettingsd', ['-c', config], { env: session().env, stdio: 'ignore' });
}

describe('system theme', () => {
  it('follows a change of the desktop colour scheme without a restart', async () => {
    publishThemeName('Adwaita');
    const app = await launchWorkspace({ theme: 'system' });
    try {
      expect(await rootBackground(app)).toBe('rgb(243, 244, 247)');
      publishThemeName('Adwaita-dark');
      await app.waitFor(
        () => rootBackground(app).then((color) => color === 'rgb(32, 32, 32)'),
        10_000,
      );
      await app.screenshot(join(shots, 'system-dark-1280.png'));
      publishThemeName('Adwaita');
      await app.waitFor(
        () => rootBackground(app).then((color) => color === 'rgb(243, 244, 247)'),
        10_000,
      );
    } finally {
      await app.quit();
    }
  });
});

describe('popovers', () => {
  it('close on Escape and on a press outside, and one replaces another', async () => {
    const app = await launchWorkspace({ mermaidTheme: 'forest' });
    try {
      await (await trigger(app, 'Mermaid color theme')).click();
      expect(await openPopovers(app)).toEqual(['mac-popover theme-popover']);
      await (await trigger(app, 'Preview background')).click();
      expect(await openPopovers(app)).toEqual(['mac-popover background-popover']);

      await app.driver.actions().sendKeys('\uE00C').perform(); // Escape
      expect(await openPopovers(app)).toEqual([]);

      await (await trigger(app, 'Mermaid color theme')).click();
      // A press in the source editor counts as outside too.
      await app.waitFor('.source-editor .view-line', 30_000);
      await app.driver.findElement(By.css('.source-editor .view-lines')).click();
      expect(await openPopovers(app)).toEqual([]);
      const stored = await app.run(
        (key: string) => JSON.parse(localStorage.getItem(key) ?? '{}').mermaidTheme,
        SETTINGS_KEY,
      );
      expect(stored).toBe('forest');
    } finally {
      await app.quit();
    }
  });
});

describe('layout', () => {
  const paneBoxes = (app: App) =>
    app.run(() =>
      ['.editor-pane', '.preview-pane'].map((selector) => {
        const box = document.querySelector(selector)!.getBoundingClientRect();
        return { x: Math.round(box.x), y: Math.round(box.y) };
      }),
    );

  it('stacks editor over preview at 1100 px and sets them side by side at 1200 px', async () => {
    const app = await launchWorkspace({ theme: 'dark' }, 1100);
    try {
      const [editor, preview] = await paneBoxes(app);
      expect(preview!.x).toBe(editor!.x);
      expect(preview!.y).toBeGreaterThan(editor!.y);
      // An open popover stays above a side panel that it overlaps.
      await app.driver.findElement(By.css('[data-action="templates"]')).click();
      await (await trigger(app, 'Mermaid color theme')).click();
      expect(
        await app.run(() => {
          const box = document.querySelector('.theme-popover')!.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + 20, box.bottom - 20);
          return hit?.closest('.mac-popover') !== null;
        }),
      ).toBe(true);
      await app.screenshot(join(shots, 'dark-1100-theme-popover-over-templates.png'));
      await app.driver.actions().sendKeys('\uE00C').perform();

      await setWidth(app, 1200);
      const [wideEditor, widePreview] = await paneBoxes(app);
      expect(widePreview!.y).toBe(wideEditor!.y);
      expect(widePreview!.x).toBeGreaterThan(wideEditor!.x);
    } finally {
      await app.quit();
    }
  });

  it('collapses the sidebar to a 52 px column holding only the expand button', async () => {
    const app = await launchWorkspace({ theme: 'light' }, 1100);
    try {
      await app.screenshot(join(shots, 'light-1100.png'));
      await app.driver.findElement(By.css('.sidebar-collapse')).click();
      await app.waitFor('.workspace.sidebar-collapsed');
      const sidebar = await app.run(() => {
        const aside = document.querySelector('.library-sidebar')!;
        return {
          width: Math.round(aside.getBoundingClientRect().width),
          children: [...aside.children].map((c) => [c.className, c.getAttribute('aria-label')]),
        };
      });
      expect(sidebar).toEqual({
        width: 52,
        children: [['sidebar-collapse', 'Expand sidebar']],
      });
      await app.screenshot(join(shots, 'light-1100-collapsed.png'));
    } finally {
      await app.quit();
    }
  });
});
