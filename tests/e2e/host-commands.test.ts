// The host's contract with the page in the real window: what the page may load and reach
// (content policy, CORS allowlist), which links leave for the system's browser, which shell
// operations and files it may use, and the dialogs that hand files to it.
import { appendFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { useSession, type App } from './harness';

const session = useSession();

// A loopback server that sends no CORS headers, like a stock local model server.
let server: Server;
let serverOrigin = '';
const requestedPaths: string[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    requestedPaths.push(request.url ?? '');
    if (request.url === '/remote.js') {
      response.writeHead(200, { 'content-type': 'text/javascript' });
      response.end('window.__remoteScriptRan = true;');
      return;
    }
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end(JSON.stringify({ models: ['tiny'] }));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverOrigin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  await new Promise<void>((resolve) => server.close(() => resolve()));
});

describe('a window with scripted dialogs and a recorded URL opener', () => {
  let app: App;
  let dialogScript: string;
  let openedUrls: string;

  beforeAll(async () => {
    dialogScript = join(session().root, 'dialogs.jsonl');
    openedUrls = join(session().root, 'opened-urls.txt');
    writeFileSync(dialogScript, '');
    app = await session().launch({
      binary: process.env.DRIFTLANTERN_E2E_BINARY,
      env: { DRIFTLANTERN_DIALOG_SCRIPT: dialogScript, DRIFTLANTERN_OPENED_URLS: openedUrls },
    });
  });

  afterAll(async () => {
    await app?.quit();
  });

  const opened = () => (existsSync(openedUrls) ? readFileSync(openedUrls, 'utf8') : '');

  test('the entry document carries the policy; remote scripts are refused, plain fetches work', async () => {
    const result = (await app.driver.executeAsyncScript(
      `const [origin, done] = arguments;
       (async () => {
         const own = await fetch('/index.html');
         const policy = own.headers.get('content-security-policy');
         const script = await new Promise((resolve) => {
           const tag = document.createElement('script');
           tag.src = origin + '/remote.js';
           tag.onload = () => resolve('loaded');
           tag.onerror = () => resolve('refused');
           document.head.append(tag);
         });
         const answer = await fetch(origin + '/api/tags', {
           method: 'POST',
           headers: { 'content-type': 'application/json', authorization: 'Bearer k' },
           body: '{}',
         }).then((r) => r.json());
         done({ policy, script, ran: window.__remoteScriptRan === true, answer });
       })().catch((error) => done({ error: String(error) }));`,
      serverOrigin,
    )) as Record<string, unknown>;

    expect(result).toEqual({
      policy:
        "default-src 'self'; img-src 'self' asset: data: blob:; style-src 'self' 'unsafe-inline'; " +
        "script-src 'self' 'unsafe-eval'; worker-src 'self' blob:; child-src 'self' blob:; " +
        "connect-src 'self' ipc: http: https:",
      script: 'refused',
      ran: false,
      answer: { models: ['tiny'] },
    });
    expect(requestedPaths).not.toContain('/remote.js');
  });

  test('links for a new window go to the system opener; others stay with the web view', async () => {
    await app.run(() => {
      const links = document.createElement('div');
      links.style.cssText = 'position:fixed;top:0;left:0;z-index:99999;background:#fff';
      links.innerHTML =
        '<a id="web" href="https://example.com/docs?a=1" target="_blank">web</a> ' +
        '<a id="file" href="file:///etc/hostname" target="_blank">file</a> ' +
        '<a id="plain" href="https://example.com/plain">plain</a>';
      document.body.append(links);
    });
    for (const id of ['web', 'file', 'plain']) await app.driver.findElement(By.id(id)).click();
    await app.waitFor(() => opened().length > 0, 5_000);
    await new Promise((resolve) => setTimeout(resolve, 500));
    // The plain link is left to the web view, which never leaves the program's own origin.
    expect(opened()).toBe('https://example.com/docs?a=1\n');
    expect(await app.run(() => location.href)).toMatch(/^driftlantern-app:\/\/localhost\//);
  });

  test('the interception follows the button, the modifiers, the target and the scheme', async () => {
    const before = opened();
    const cases = [
      { name: 'blank', href: 'https://example.com/1', target: '_blank', init: {}, opens: true },
      {
        name: 'ctrl',
        href: 'https://example.com/2',
        target: '',
        init: { ctrlKey: true },
        opens: true,
      },
      {
        name: 'shift',
        href: 'http://example.com/3',
        target: '',
        init: { shiftKey: true },
        opens: true,
      },
      { name: 'mailto', href: 'mailto:a@example.com', target: '_blank', init: {}, opens: true },
      { name: 'tel', href: 'tel:+15550100', target: '_blank', init: {}, opens: true },
      {
        name: 'shadow',
        href: 'https://example.com/6',
        target: '_blank',
        init: {},
        shadow: true,
        opens: true,
      },
      {
        name: 'nested',
        href: 'https://example.com/7',
        target: '_blank',
        init: {},
        nested: true,
        opens: true,
      },
      { name: 'plain', href: 'https://example.com/8', target: '', init: {}, opens: false },
      {
        name: 'meta',
        href: 'https://example.com/9',
        target: '_blank',
        init: { metaKey: true },
        opens: false,
      },
      {
        name: 'alt',
        href: 'https://example.com/10',
        target: '_blank',
        init: { altKey: true },
        opens: false,
      },
      {
        name: 'middle',
        href: 'https://example.com/11',
        target: '_blank',
        init: { button: 1 },
        opens: false,
      },
      {
        name: 'prevented',
        href: 'https://example.com/12',
        target: '_blank',
        init: {},
        prevented: true,
        opens: false,
      },
      { name: 'script', href: 'javascript:void 0', target: '_blank', init: {}, opens: false },
      { name: 'ftp', href: 'ftp://example.com/14', target: '_blank', init: {}, opens: false },
    ];
    const intercepted = (await app.run((all: typeof cases) => {
      // Listeners on the window run after the interception (on the document): they record
      // what it did and keep the web view from acting on the synthetic clicks.
      let last = false;
      const record = (event: Event) => {
        last = event.defaultPrevented;
        event.preventDefault();
      };
      window.addEventListener('click', record);
      const results: Record<string, boolean> = {};
      for (const c of all) {
        const anchor = document.createElement('a');
        anchor.href = c.href;
        if (c.target) anchor.target = c.target;
        let clicked: Element = anchor;
        const host = document.createElement('div');
        if (c.shadow) host.attachShadow({ mode: 'open' }).append(anchor);
        else host.append(anchor);
        if (c.nested) {
          clicked = document.createElement('span');
          anchor.append(clicked);
        }
        if (c.prevented) anchor.addEventListener('click', (event) => event.preventDefault());
        document.body.append(host);
        last = false;
        clicked.dispatchEvent(
          new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, ...c.init }),
        );
        results[c.name] = last && !c.prevented;
        host.remove();
      }
      window.removeEventListener('click', record);
      return results;
    }, cases)) as Record<string, boolean>;

    expect(intercepted).toEqual(Object.fromEntries(cases.map((c) => [c.name, c.opens])));
    await app.waitFor(() => opened().split('\n').length > before.split('\n').length + 6, 5_000);
    const expected = cases.filter((c) => c.opens).map((c) => c.href + '\n');
    expect(opened().slice(before.length)).toBe(expected.join(''));
  });

  test('the opener, the shell and the file commands refuse what is outside their scope', async () => {
    await expect(app.invoke('opener:open-url', { url: 'file:///etc/passwd' })).rejects.toThrow(
      'only http, https, mailto and tel addresses are allowed',
    );
    await expect(app.invoke('window:set-title', { title: 'Hijacked' })).rejects.toThrow(
      /window:set-title/,
    );
    expect(await app.run(() => document.title)).toBe('Driftlantern Desktop');
    await expect(app.invoke('read_text_file', { path: '/etc/hostname' })).rejects.toThrow(
      'Access to "/etc/hostname" is not allowed: only files chosen in an open or save dialog can be read or written.',
    );
    await expect(
      app.invoke('read_credential', { service: 'gnome-login', account: 'me' }),
    ).rejects.toThrow("is not one of this program's own");
  });

  test('open and save dialogs hand files to the page; the keyring keeps secrets', async () => {
    const source = join(session().root, 'flow.mmd');
    const target = join(session().root, 'copy.mmd');
    writeFileSync(source, '\uFEFFgraph TD\n  A --> B\n');
    appendFileSync(
      dialogScript,
      [
        { dialog: 'open', path: source },
        { dialog: 'save', path: target },
        { dialog: 'message', button: 'Discard' },
        { dialog: 'save', cancel: true },
      ]
        .map((line) => JSON.stringify(line) + '\n')
        .join(''),
    );

    const filters = [{ name: 'Diagrams', extensions: ['mmd', 'd2'] }];
    const chosen = await app.invoke<string>('dialog:open', {
      multiple: false,
      directory: false,
      filters,
    });
    expect(chosen).toBe(source);
    const text = await app.invoke<string>('read_text_file', { path: chosen });
    expect(text).toBe('\uFEFFgraph TD\n  A --> B\n');

    const saveAs = await app.invoke<string>('dialog:save', { defaultPath: 'diagram.mmd', filters });
    expect(saveAs).toBe(target);
    await app.invoke('write_text_file', { path: saveAs, content: text + '  B --> C\n' });
    expect(readFileSync(target, 'utf8')).toBe('\uFEFFgraph TD\n  A --> B\n  B --> C\n');
    expect(await app.invoke('read_text_file', { path: target })).toContain('B --> C');

    const label = await app.invoke('dialog:message', {
      message: 'Discard the changes?',
      title: 'Unsaved changes',
      kind: 'warning',
      buttons: { ok: 'Discard', cancel: 'Keep' },
    });
    expect(label).toBe('Discard');
    expect(await app.invoke('dialog:save', { defaultPath: 'x.mmd' })).toBeNull();

    const key = { service: 'driftlantern.desktop.settings.v1', account: 'e2e' };
    expect(await app.invoke('read_credential', key)).toBeNull();
    await app.invoke('write_credential', { ...key, secret: 'sk-e2e' });
    expect(await app.invoke('read_credential', key)).toBe('sk-e2e');
    await app.invoke('delete_credential', key);
    expect(await app.invoke('read_credential', key)).toBeNull();
  });
});
