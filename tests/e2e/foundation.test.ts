// The program's spine: the embedded interface in the window "main", the menu event, deep
// links at a cold start and from a second start, the window's size limit and its close.
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { binaryPath, useSession, type App } from './harness';

const session = useSession();
const link = 'driftlantern://auth/callback?code=e2e-1';

async function visibleMainWindows(app: App): Promise<number> {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Driftlantern$'], {
    env: session().env,
    encoding: 'utf8',
  });
  void app;
  return found.stdout.trim().split('\n').filter(Boolean).length;
}

describe('a running window', () => {
  let app: App;

  test('shows the embedded interface and fetches nothing outside its own origin', async () => {
    app = await session().launch();
    const page = await app.run(() => ({
      title: document.title,
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]')?.getAttribute('content'),
      theme: document.querySelector('meta[name=theme-color]')?.getAttribute('content'),
      moduleScripts: document.querySelectorAll('script[type=module]').length,
      styleSheets: document.querySelectorAll('link[rel=stylesheet]').length,
      rootFilled: (document.getElementById('root')?.childElementCount ?? 0) > 0,
      origin: location.origin,
      // Resource timing is not recorded for custom schemes: list what the document loaded.
      resources: [
        ...document.querySelectorAll('script[src], link[href], img[src], iframe[src], source[src]'),
      ].map((element) => (element as HTMLScriptElement).src || (element as HTMLLinkElement).href),
    }));
    expect(page).toMatchObject({
      title: 'Driftlantern Desktop',
      lang: 'en',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1.0',
      theme: '#f4f5f5',
      moduleScripts: 1,
      styleSheets: 1,
      rootFilled: true,
      origin: 'driftlantern-app://localhost',
    });
    expect(page.resources.length).toBeGreaterThan(0);
    for (const resource of page.resources)
      expect(resource).toMatch(/^driftlantern-app:\/\/localhost\//);
    expect(await app.invoke('app:version')).toBe('0.2.5');
    expect(await app.invoke('app:identifier')).toBe('com.tallowen.driftlantern');
    expect(await app.invoke('deep-link:get-current')).toBeNull();
    await expect(app.invoke('no_such_command')).rejects.toThrow(/no_such_command/);
  });

  test('Ctrl+comma delivers open-settings to the page exactly once', async () => {
    await app.recordEvents();
    await app.key('ctrl+comma');
    await app.waitFor(async () => (await app.events('open-settings')).length > 0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await app.events('open-settings')).toEqual([{ event: 'open-settings', payload: null }]);
  });

  test('edit keys reach the page instead of the menu', async () => {
    await app.run(() => {
      const seen: string[] = [];
      (window as unknown as { __keys: string[] }).__keys = seen;
      window.addEventListener(
        'keydown',
        (event) => {
          if (event.ctrlKey && event.key.length === 1) seen.push(event.key.toLowerCase());
        },
        true,
      );
    });
    for (const key of ['z', 'y', 'x', 'c', 'v', 'a']) await app.key(`ctrl+${key}`);
    await app
      .waitFor(
        async () =>
          (await app.run(() => (window as unknown as { __keys: string[] }).__keys.length)) === 6,
        5000,
      )
      .catch(() => undefined);
    expect(await app.run(() => (window as unknown as { __keys: string[] }).__keys)).toEqual([
      'z',
      'y',
      'x',
      'c',
      'v',
      'a',
    ]);
  });

  test('a second start hands over only a single driftlantern:// URL and exits 0 without a window', async () => {
    await app.recordEvents();
    const before = (await app.events()).length;
    // Hand-overs are handled in order, so the last (valid) one proves the others were ignored.
    expect(await session().runSecondInstance([link, 'driftlantern://second'])).toBe(0);
    expect(await session().runSecondInstance(['https://example.com/'])).toBe(0);
    expect(await session().runSecondInstance([])).toBe(0);
    expect(await session().runSecondInstance([link])).toBe(0);
    await app.waitFor(async () => (await app.events('deep-link://new-url')).length > 0);
    const events = (await app.events()).slice(before);
    expect(events).toEqual([{ event: 'deep-link://new-url', payload: [link] }]);
    expect(await app.invoke('deep-link:get-current')).toEqual([link]);
    expect(await visibleMainWindows(app)).toBe(1);
  });

  test('refuses a size below 760 x 560', async () => {
    await app.driver.manage().window().setRect({ width: 400, height: 300 });
    const rect = await app.driver.manage().window().getRect();
    expect(rect.width).toBeGreaterThanOrEqual(760);
    expect(rect.height).toBeGreaterThanOrEqual(560);
  });

  test('closing the window ends the process with status 0', async () => {
    expect(await app.close()).toBe(0);
  });
});

test('without a display a first start stops with status 101 and says a graphical session is needed', async () => {
  expect(await session().runSecondInstance([], { DISPLAY: '' })).toBe(101);
  expect(session().output()).toMatch(
    /error while running Driftlantern Desktop: .*graphical session is needed/,
  );
});

test('without a reachable session bus the program starts as a first instance', async () => {
  const app = await session().launch({
    env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${session().root}/no-bus` },
  });
  expect(await app.run(() => document.title)).toBe('Driftlantern Desktop');
  await app.quit();
});

test('a cold start with a driftlantern:// URL is answered by the page query', async () => {
  const app = await session().launch({ args: [link] });
  expect(await app.invoke('deep-link:get-current')).toEqual([link]);
  await app.quit();
});

test('a cold start with an https URL is no deep link', async () => {
  const app = await session().launch({ args: ['https://example.com/'] });
  expect(await app.invoke('deep-link:get-current')).toBeNull();
  await app.quit();
});

test('the executable copied alone to an empty folder shows the interface', async () => {
  const folder = join(session().root, 'alone');
  mkdirSync(folder);
  const copy = join(folder, 'driftlantern-desktop');
  copyFileSync(binaryPath, copy);
  spawnSync('chmod', ['+x', copy]);
  const app = await session().launch({ binary: copy });
  expect(await app.run(() => document.title)).toBe('Driftlantern Desktop');
  await app.quit();
});

test('a failing URL scheme registration is reported and the window still opens', async () => {
  // A file where the applications folder should be makes the registration fail.
  const applications = join(session().env.XDG_DATA_HOME, 'applications');
  rmSync(applications, { recursive: true, force: true });
  writeFileSync(applications, 'not a folder');
  try {
    const app = await session().launch();
    expect(await app.run(() => document.title)).toBe('Driftlantern Desktop');
    expect(app.output()).toMatch(/Could not register the driftlantern:\/\/ URL scheme: .+\n/);
    await app.quit();
  } finally {
    rmSync(applications, { force: true });
  }
});

test('the scheme registration makes the program the driftlantern:// handler', async () => {
  const app = await session().launch();
  await app.quit();
  const query = spawnSync('gio', ['mime', 'x-scheme-handler/driftlantern'], {
    env: session().env,
    encoding: 'utf8',
  });
  expect(query.stdout).toContain('com.tallowen.driftlantern.desktop');
});

// WebKit accepts unload questions by itself while WebDriver drives a page, so this story runs
// the program on its own and works it through the X keyboard and mouse only.
test('with unsaved text the window asks before closing: "Stay" keeps it, "Leave" closes it with status 0', async () => {
  const seeding = await session().launch({
    localStorage: { 'driftlantern.desktop.settings.v1': '{"hasCompletedLLMSetup":true}' },
  });
  await seeding.waitFor('.toolbar');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await seeding.close();

  const program = await session().spawn();
  const window = await program.windowId();
  await new Promise((resolve) => setTimeout(resolve, 10_000)); // the interface loads
  // Windows titled like the main one besides it: the question (none once the program ended).
  const questions = async () =>
    spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Driftlantern$'], {
      env: session().env,
      encoding: 'utf8',
    })
      .stdout.trim()
      .split('\n')
      .filter(Boolean).length - 1;
  const alive = () => spawnSync('kill', ['-0', String(program.pid)]).status === 0;
  const waitForQuestion = async (present: boolean) => {
    for (let i = 0; i < 100 && (await questions()) > 0 !== present; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    expect(await questions()).toBe(present ? 1 : 0);
  };

  // Type into the source editor, then close the window as a window manager does.
  await program.xdotool('mousemove', '--window', window, '450', '400', 'click', '1');
  for (const key of ['x', 'y', 'z']) await program.key(key);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  void program.close();
  await waitForQuestion(true);
  await program.key('Escape');
  await waitForQuestion(false);
  await new Promise((resolve) => setTimeout(resolve, 500));
  expect(alive()).toBe(true);

  void program.close();
  await waitForQuestion(true);
  const all = (await program.xdotool('search', '--onlyvisible', '--name', '^Driftlantern$'))
    .trim()
    .split('\n');
  await program.xdotool('windowfocus', '--sync', all[all.length - 1]);
  await program.xdotool('key', 'alt+l');
  expect(await program.exited).toBe(0);
});

test('a crashed web process is replaced: the program keeps running and loads the interface again', async () => {
  const app = await session().launch();
  const webProcesses = () =>
    spawnSync('pgrep', ['-P', String(app.pid), '-f', 'WebKitWebProcess'], { encoding: 'utf8' })
      .stdout.trim()
      .split('\n')
      .filter(Boolean)
      .map(Number);
  const [crashed] = webProcesses();
  expect(crashed).toBeGreaterThan(0);
  process.kill(crashed, 'SIGKILL');
  // WebDriver ends its session with the crashed page, so watch the processes instead.
  await app.waitFor(() => webProcesses().some((pid) => pid !== crashed), 20_000);
  await app.waitFor(() =>
    app.output().includes("The interface's web process ended (crash); reloading it."),
  );
  const [replacement] = webProcesses().filter((pid) => pid !== crashed);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  expect(spawnSync('kill', ['-0', String(replacement)]).status).toBe(0);
  expect(spawnSync('kill', ['-0', String(app.pid)]).status).toBe(0);
  await app.quit();
});
