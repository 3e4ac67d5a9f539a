// Each diagram language drawn in the real window from its example, through the page's
// diagram core and the shipped engines, without a single request leaving the program.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useSession, type App } from './harness';

const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';
const session = useSession();

// One example per language and a label each draws.
const EXAMPLES = [
  { language: 'mermaid', template: 'Flowchart', label: 'Idea' },
  { language: 'graphviz', template: 'Graph Architecture', label: 'Gateway' },
  { language: 'plantuml', template: 'Service Sequence', label: 'Render dashboard' },
  { language: 'd2', template: 'System Architecture', label: 'Edge API' },
] as const;

async function openExample(app: App, name: string): Promise<void> {
  const clicked = await app.run((templateName: string) => {
    const rows = Array.from(
      document.querySelectorAll<HTMLElement>('.library-sidebar .diagram-row'),
    );
    const row = rows.find((r) => r.textContent?.includes(templateName));
    row?.click();
    return !!row;
  }, name);
  expect(clicked, `example row "${name}"`).toBe(true);
}

/** The preview's SVG text once it shows `label`, or the render error text if one appears. */
async function previewShowing(app: App, label: string): Promise<string> {
  let outcome = '';
  await app.waitFor(async () => {
    outcome = await app.run((wanted: string) => {
      const error = document.querySelector('.render-error');
      if (error) return `error: ${error.textContent ?? ''}`;
      const svg = document.querySelector('.preview-sheet svg');
      return svg?.textContent?.includes(wanted) ? svg.outerHTML : '';
    }, label);
    return outcome !== '';
  }, 90_000);
  expect(outcome.startsWith('error:'), outcome).toBe(false);
  return outcome;
}

// Every http(s) request the program makes goes through this loopback proxy, which
// records it and answers 502: the request log of the test.
const proxied: string[] = [];
const proxy = http.createServer((request, response) => {
  proxied.push(request.url ?? '');
  response.writeHead(502).end();
});
proxy.on('connect', (request, socket) => {
  proxied.push(`CONNECT ${request.url ?? ''}`);
  socket.end('HTTP/1.1 502 Bad Gateway\r\n\r\n');
});
beforeAll(() => new Promise<void>((resolve) => proxy.listen(0, '127.0.0.1', resolve)));
afterAll(() => new Promise<void>((resolve) => proxy.close(() => resolve())));

function proxyEnv(): Record<string, string> {
  const url = `http://127.0.0.1:${(proxy.address() as AddressInfo).port}`;
  return {
    http_proxy: url,
    https_proxy: url,
    HTTP_PROXY: url,
    HTTPS_PROXY: url,
    no_proxy: '127.0.0.1,localhost',
    NO_PROXY: '127.0.0.1,localhost',
  };
}

describe('diagram engines in the real window', () => {
  it('draws each language from its example and requests nothing outside its own origin', async () => {
    const app = await session().launch({
      binary: process.env.DRIFTLANTERN_E2E_BINARY,
      env: proxyEnv(),
      localStorage: { [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: true }) },
    });
    try {
      await app.waitFor('.library-sidebar .diagram-row', 30_000);
      for (const example of EXAMPLES) {
        await openExample(app, example.template);
        const svg = await previewShowing(app, example.label);
        expect(svg, example.language).not.toMatch(/<script|<foreignObject|\son\w+=/i);
      }
      expect(proxied).toEqual([]);

      // The log works: a request the page makes on purpose shows up in it.
      await app.run(() => fetch('http://probe.invalid/canary').catch(() => undefined));
      await app.waitFor(() => proxied.length > 0, 10_000);
      expect(proxied).toEqual(['http://probe.invalid/canary']);
    } finally {
      await app.quit();
    }
  });
});
