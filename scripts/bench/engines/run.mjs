// Engine benchmark: builds the benchmark page (bench.ts) with Vite, serves it on
// 127.0.0.1 and runs it in WebKitGTK (MiniBrowser through WebKitWebDriver, the engine
// the program ships with) or, with --chromium, in Debian's Chromium. Prints one table.
//
// Usage: node scripts/bench/engines/run.mjs [--chromium] [--runs=20]
import { spawn } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const useChromium = args.includes('--chromium');
const runs = Number(args.find((a) => a.startsWith('--runs='))?.slice(7) ?? 20);
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

function loadAverage() {
  return os
    .loadavg()
    .map((n) => n.toFixed(2))
    .join(' ');
}

async function buildPage() {
  const outDir = mkdtempSync(path.join(os.tmpdir(), 'engine-bench-'));
  await build({
    configFile: false,
    root: here,
    base: './',
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: true,
      target: 'es2022',
      chunkSizeWarningLimit: 100000,
      reportCompressedSize: false,
    },
    worker: { format: 'es' },
  });
  return outDir;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml',
};

function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const file = path.join(
      root,
      decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname),
    );
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const POLL =
  'return window.__engineBench && window.__engineBench.done ? window.__engineBench : null;';

async function runInWebKit(url) {
  const { Builder } = await import('selenium-webdriver');
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  try {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
      })
      .build();
    try {
      await driver.get(url);
      return await poll(() => driver.executeScript(POLL));
    } finally {
      await driver.quit();
    }
  } finally {
    driverProcess.kill();
  }
}

async function runInChromium(url) {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
    ],
  });
  try {
    const page = await browser.newPage();
    await page.goto(url);
    return await poll(() =>
      page.evaluate(() => (window.__engineBench?.done ? window.__engineBench : null)),
    );
  } finally {
    await browser.close();
  }
}

async function poll(read) {
  const deadline = Date.now() + 15 * 60 * 1000;
  while (Date.now() < deadline) {
    const result = await read();
    if (result) return result;
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
  throw new Error('The benchmark page did not finish within 15 minutes.');
}

function printTable(result, loadBefore, loadAfter) {
  const ms = (n) =>
    n === undefined ? '' : n < 1 ? n.toFixed(3) : n < 10 ? n.toFixed(2) : n.toFixed(0);
  const header = [
    'engine',
    'case',
    'raw',
    'core uncached',
    'cache hit',
    'sanitise',
    'load',
    'first render',
    'load stall',
  ];
  const rows = result.rows.map((r) => [
    r.engine,
    r.case,
    ms(r.rawMs),
    ms(r.coreUncachedMs),
    ms(r.cacheHitMs),
    ms(r.sanitizeMs),
    ms(r.loadMs),
    ms(r.firstRenderMs),
    ms(r.loadStallMs),
  ]);
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
  const line = (cells) =>
    cells.map((c, i) => (i < 2 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  console.log(
    `Engine benchmark in ${useChromium ? 'Chromium' : 'WebKitGTK'} — ${result.userAgent}`,
  );
  console.log(
    `Median of ${runs} warm runs (ms); load, first render and the longest main-thread stall are first-use figures.`,
  );
  console.log(
    `Load average (1/5/15 min) before: ${loadBefore}; after: ${loadAfter}; ${os.cpus().length} cores.`,
  );
  console.log(line(header));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const row of rows) console.log(line(row));
}

async function main() {
  const loadBefore = loadAverage();
  const outDir = await buildPage();
  const server = await serve(outDir);
  try {
    const url = `http://127.0.0.1:${server.address().port}/index.html?runs=${runs}`;
    const result = useChromium ? await runInChromium(url) : await runInWebKit(url);
    if (result.error) throw new Error(`The benchmark page failed: ${result.error}`);
    printTable(result, loadBefore, loadAverage());
  } finally {
    server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

// WebKit needs a display: run again under a private X server when there is none.
if (!useChromium && !process.env.DISPLAY) {
  const child = spawn('xvfb-run', ['-a', process.execPath, ...process.argv.slice(1)], {
    stdio: 'inherit',
  });
  child.on('exit', (code) => process.exit(code ?? 1));
} else {
  await main();
}
