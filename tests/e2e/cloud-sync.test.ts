// Skyfold in the real window against the loopback fake: sign-in through the system browser
// and a second program start, uploads after saves, sign-out, and a session that outlives
// the window in the keyring (also one that an earlier version left in page storage).
import { appendFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { FakeCloudBackend, startFakeCloudBackend } from '../fakes/cloudBackend';
import { startSession, type App, type Session } from './harness';

const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';
const SESSION_KEY = 'driftlantern.skyfold.auth';
const LINKS_KEY = 'driftlantern.skyfold.document-links.v1';

let session: Session;
let backend: FakeCloudBackend;
let openedUrls: string;
let dialogScript: string;
let app: App;

beforeAll(async () => {
  backend = await startFakeCloudBackend();
  session = await startSession();
  openedUrls = join(session.root, 'opened-urls.txt');
  dialogScript = join(session.root, 'dialogs.jsonl');
  writeFileSync(dialogScript, '');
});
afterAll(async () => {
  await session?.dispose();
  await backend?.close();
});

async function launch(localStorage: Record<string, string> = {}): Promise<App> {
  const launched = await session.launch({
    env: {
      DRIFTLANTERN_SKYFOLD_API_URL: backend.apiBaseUrl,
      DRIFTLANTERN_SKYFOLD_AUTH_URL: backend.authUrl,
      DRIFTLANTERN_SKYFOLD_AUTH_KEY: backend.publishableKey,
      DRIFTLANTERN_OPENED_URLS: openedUrls,
      DRIFTLANTERN_DIALOG_SCRIPT: dialogScript,
    },
    localStorage: {
      [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: true }),
      ...localStorage,
    },
  });
  await launched.waitFor('.app');
  return launched;
}

const literal = (text: string) => (text.includes("'") ? `"${text}"` : `'${text}'`);
const button = (driver: WebDriver, text: string) =>
  driver.findElement(By.xpath(`//button[normalize-space()=${literal(text)}]`));

async function openCloudPanel(target: App): Promise<void> {
  if ((await target.driver.findElements(By.css('.cloud-panel'))).length > 0) return;
  await target.driver.findElement(By.css('button[data-action="cloud"]')).click();
  await target.waitFor('.cloud-panel');
}

const text = (target: App, css: string) =>
  target.run<string | null>(
    (selector: string) => document.querySelector(selector)?.textContent ?? null,
    css,
  );

async function closeCloudPanel(target: App): Promise<void> {
  const close = await target.driver.findElements(By.css('button[aria-label="Close Skyfold"]'));
  if (close.length > 0) await close[0].click();
}

/** Save As through the scripted save dialog; the panel would cover the toolbar. */
async function save(path: string): Promise<number> {
  await closeCloudPanel(app);
  appendFileSync(dialogScript, `${JSON.stringify({ dialog: 'save', path })}\n`);
  const clickedAt = Date.now();
  await app.driver.findElement(By.css('button[data-action="save-as"]')).click();
  await app.waitFor(() => existsSync(path));
  return clickedAt;
}

const diagramCalls = () =>
  backend
    .apiRequests()
    .filter((r) => r.path.includes('/diagrams'))
    .map((r) => ({ method: r.method, path: r.path, at: r.at }));

const storedLinks = async (): Promise<Record<string, string>> =>
  JSON.parse((await app.run<string | null>(`return localStorage.getItem('${LINKS_KEY}')`)) ?? '{}');

const keyringSession = (target: App) =>
  target.invoke<string | null>('read_credential', { service: SESSION_KEY, account: SESSION_KEY });

describe('Skyfold in the window', () => {
  it('signs in through the browser and a second program start with the callback link', async () => {
    app = await launch();
    await openCloudPanel(app);
    expect(await app.driver.findElements(By.css('.cloud-message'))).toHaveLength(0);

    await (await button(app.driver, 'Continue with GitHub')).click();
    await app.waitFor('.cloud-message.success');
    expect(await text(app, '.cloud-message')).toBe(
      'Finish signing in in your browser, then return to Driftlantern.',
    );
    expect(
      await app.run(
        () => getComputedStyle(document.querySelector('.cloud-message')!).borderLeftColor,
      ),
    ).toBe('rgb(22, 128, 60)');
    const authorize = readFileSync(openedUrls, 'utf8').trim().split('\n').at(-1) ?? '';
    expect(authorize.startsWith(`${backend.authUrl}/auth/v1/authorize?`)).toBe(true);

    // The browser's part: follow the address to the redirect the system would hand over.
    const redirect = await fetch(authorize, { redirect: 'manual' });
    const callback = redirect.headers.get('location') ?? '';
    expect(callback).toMatch(/^driftlantern:\/\/auth\/callback\?code=/);
    expect(await session.runSecondInstance([callback])).toBe(0);

    await app.waitFor('.cloud-account', 20_000);
    expect(await text(app, '.cloud-email')).toBe('ada@example.test');
    await app.waitFor(async () => (await text(app, '.cloud-message')) === 'Signed in to Skyfold.');
    expect(await app.run(`return localStorage.getItem('${SESSION_KEY}')`)).toBeNull();

    // A callback that cannot be completed ends as the workspace's notice; the session stays.
    expect(await session.runSecondInstance(['driftlantern://auth/callback?code=forged'])).toBe(0);
    await app.waitFor('.toolbar-notice', 20_000);
    expect(await text(app, '.toolbar-notice')).toMatch(/^Could not complete Skyfold sign-in: \S/);
    expect(await text(app, '.cloud-email')).toBe('ada@example.test');
  });

  it('uploads a saved file 900 ms later, updates it on the next save and re-creates it when deleted', async () => {
    const path = join(session.root, 'flow.mmd');
    const savedAt = await save(path);
    await app.waitFor(() => diagramCalls().length === 1);
    const [created] = diagramCalls();
    expect(created.method).toBe('POST');
    expect(created.at - savedAt).toBeGreaterThanOrEqual(900);
    expect(backend.requests.filter((r) => r.path.includes('/rpc/'))).toHaveLength(1);
    const [diagram] = [...backend.diagrams.values()];
    expect(diagram).toMatchObject({ title: 'flow.mmd', language: 'mermaid' });
    const linkKey = `file:${path}:${diagram.projectId}`;
    expect(await storedLinks()).toEqual({ [linkKey]: diagram.id });

    await save(path);
    await app.waitFor(() => diagramCalls().length === 2);
    expect(diagramCalls()[1]).toMatchObject({
      method: 'PATCH',
      path: `/v1/me/diagrams/${diagram.id}`,
    });

    backend.diagrams.delete(diagram.id);
    await save(path);
    await app.waitFor(() => diagramCalls().length === 4);
    expect(
      diagramCalls()
        .slice(2)
        .map((c) => c.method),
    ).toEqual(['PATCH', 'POST']);
    const [recreated] = [...backend.diagrams.values()];
    await app.waitFor(async () => (await storedLinks())[linkKey] === recreated.id);
    expect(backend.diagrams.size).toBe(1);
  });

  it('makes one upload of two saves 500 ms apart', async () => {
    // Save As first and let that upload finish: the new id brings a new editor model and render.
    await save(join(session.root, 'twice.mmd'));
    const before = diagramCalls().length;
    await app.waitFor(() => diagramCalls().length > before);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const settled = diagramCalls().length;
    // Clicked from the page, so the gap is 500 ms and not the driver's round trips.
    await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const save = () => document.querySelector('button[data-action="save"]').click();
      save();
      setTimeout(() => { save(); done(); }, 500);`);
    await app.waitFor(() => diagramCalls().length > settled);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    expect(diagramCalls().length - settled).toBe(1);
    // Save As gave the document a new id; its link followed, so the same diagram is updated.
    expect(
      diagramCalls()
        .slice(before)
        .map((c) => c.method),
    ).toEqual(['PATCH', 'PATCH']);
    expect(backend.diagrams.size).toBe(1);
  });

  it('keeps the session in the keyring across a restart', async () => {
    expect(await keyringSession(app)).toContain('access_token');
    expect(await app.close()).toBe(0);
    app = await launch();
    await openCloudPanel(app);
    await app.waitFor('.cloud-account', 20_000);
    expect(await text(app, '.cloud-email')).toBe('ada@example.test');
  });

  it('signing out shows the sign-in section and forgets the projects at once', async () => {
    await openCloudPanel(app);
    await app.waitFor('.cloud-panel select', 20_000);
    await (await button(app.driver, 'Sign out')).click();
    await app.waitFor('.cloud-auth');
    expect(await app.driver.findElements(By.css('.cloud-panel select'))).toHaveLength(0);
    expect(await keyringSession(app)).toBeNull();
    await app.quit();
  });

  it('moves a session that an earlier version left in page storage into the keyring', async () => {
    const address = `legacy.${'very-long-name.'.repeat(8)}user@example.test`;
    const issued = backend.issueSession(address);
    const legacy = JSON.stringify({
      access_token: issued.accessToken,
      refresh_token: issued.refreshToken,
      token_type: 'bearer',
      expires_in: issued.expiresAt - Math.floor(Date.now() / 1000),
      expires_at: issued.expiresAt,
      user: {
        id: issued.userId,
        email: issued.email,
        aud: 'authenticated',
        app_metadata: {},
        user_metadata: {},
      },
    });
    app = await launch({ [SESSION_KEY]: legacy });
    await openCloudPanel(app);
    await app.waitFor('.cloud-account', 20_000);
    expect(await text(app, '.cloud-email')).toBe(address);
    // The long address is cut with an ellipsis and leaves "Sign out" inside the panel.
    const layout = await app.run(() => {
      const email = document.querySelector('.cloud-email')!;
      const signOut = [...document.querySelectorAll('.cloud-account button')].at(-1)!;
      const panel = document.querySelector('.cloud-panel')!;
      return {
        cut: email.scrollWidth > email.clientWidth,
        ellipsis: getComputedStyle(email).textOverflow,
        inside: signOut.getBoundingClientRect().right <= panel.getBoundingClientRect().right,
      };
    });
    expect(layout).toEqual({ cut: true, ellipsis: 'ellipsis', inside: true });
    expect(await app.run(`return localStorage.getItem('${SESSION_KEY}')`)).toBeNull();
    expect(JSON.parse((await keyringSession(app)) ?? '{}').refresh_token).toBeDefined();
    await app.quit();
  });
});
