/**
 * End-to-end harness: drives the real build/driftlantern-desktop through WebKitWebDriver.
 *
 * Run one file:   npx vitest run --config tests/e2e/vitest.config.ts tests/e2e/<file>.test.ts
 * Run them all:   npx vitest run --config tests/e2e/vitest.config.ts
 * Needs a build first (bash scripts/build.sh) and the packages of scripts/install-deps.sh.
 *
 * Each test file gets one session: a private Xvfb display, a private D-Bus session bus, an
 * unlocked gnome-keyring (password "pw") and an isolated HOME with XDG_* folders under a
 * temporary directory. Nothing is shared with the machine's own desktop or with other files.
 *
 *   import { useSession } from './harness';
 *   const session = useSession();              // starts before the file's tests, disposes after,
 *                                              // prints the program's output of a failed test
 *   test('the interface loads', async () => {
 *     const app = await session().launch({ localStorage: { 'driftlantern.desktop.settings.v1': '…' } });
 *     await app.waitFor('#root > *');
 *     expect(await app.run(() => document.title)).toBe('Driftlantern Desktop');
 *     await app.close();                       // like the window's close button
 *     expect(await app.exited).toBe(0);
 *   });
 *
 * Or by hand: `const session = await startSession(); try { … } finally { await session.dispose(); }`.
 *
 * App:
 *   app.driver                   selenium WebDriver on the main window (browserName "driftlantern-desktop")
 *   app.pid, app.exited          the program's process id; a promise of its exit status
 *   app.run(fn | source, ...args)   executeScript in the page
 *   app.invoke(cmd, args)        a host command through the real bridge (result, or throws its message)
 *   app.recordEvents() / app.events(name?)   capture host→page events (name + parsed payload)
 *   app.waitFor(css | predicate, timeoutMs)
 *   app.screenshot(file, crop?)  PNG of the page after two animation frames (crop: {x,y,width,height})
 *   app.windowId()               the X window id of "main" (for xdotool)
 *   app.key(keys)                xdotool key on the window, e.g. 'ctrl+comma' (real X keyboard input)
 *   app.xdotool(...args)         any other xdotool command in the session's display (stdout)
 *   app.output()                 what the program and the driver wrote to stdout/stderr so far
 *   app.close()                  asks the window to close as a window manager does (WM_DELETE_WINDOW)
 *   app.quit()                   ends the WebDriver session and the process, whatever state it is in
 * Session:
 *   session.env                  the environment every program of the session sees
 *   session.home                 the isolated HOME
 *   session.launch(options)      options: args, env, binary, localStorage (written, then the page
 *                                reloads), waitForInterface
 *   session.spawn({args, env})   starts the program without WebDriver and without automation mode
 *                                (pid, exited, output, windowId, key, xdotool, close, kill): for what
 *                                automation changes, e.g. WebKit accepts unload questions itself
 *   session.runSecondInstance(args, env?)   starts the program again on the same bus; exit status
 *   session.root                 the session's temporary folder (removed by dispose)
 *   session.dispose()            kills every process it started, by process id, and removes the files
 */
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import { Builder, type WebDriver } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll } from 'vitest';

const repo = fileURLToPath(new URL('../..', import.meta.url));
export const binaryPath = join(repo, 'build', 'driftlantern-desktop');
const closeWindowTool = join(repo, 'build', 'driftlantern-close-window');
const launcher = join(repo, 'tests', 'e2e', 'launch-app.sh');

export interface LaunchOptions {
  /** The executable to start (default build/driftlantern-desktop). */
  binary?: string;
  /** Command-line arguments of the program. */
  args?: string[];
  /** Extra environment for the program (on top of the session's). */
  env?: Record<string, string>;
  /** Local storage entries written before the interface starts for real (the page reloads). */
  localStorage?: Record<string, string>;
  /** Wait until "root" has content (default true). */
  waitForInterface?: boolean;
}

export interface Crop {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface HostEventRecord {
  event: string;
  payload: unknown;
}

export interface App {
  readonly driver: WebDriver;
  readonly pid: number;
  readonly exited: Promise<number>;
  run<T>(script: string | ((...args: never[]) => T), ...args: unknown[]): Promise<T>;
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  recordEvents(): Promise<void>;
  events(name?: string): Promise<HostEventRecord[]>;
  waitFor(target: string | (() => Promise<unknown> | unknown), timeoutMs?: number): Promise<void>;
  screenshot(file: string, crop?: Crop): Promise<void>;
  windowId(): Promise<string>;
  key(keys: string): Promise<void>;
  xdotool(...args: string[]): Promise<string>;
  output(): string;
  close(): Promise<number>;
  quit(): Promise<void>;
}

/** The program started without WebDriver: driven by X input only. */
export interface PlainProgram {
  readonly pid: number;
  readonly exited: Promise<number>;
  output(): string;
  windowId(): Promise<string>;
  key(keys: string): Promise<void>;
  xdotool(...args: string[]): Promise<string>;
  close(): Promise<number>;
  kill(): Promise<void>;
}

export interface Session {
  readonly env: Record<string, string>;
  readonly home: string;
  readonly root: string;
  launch(options?: LaunchOptions): Promise<App>;
  runSecondInstance(args: string[], env?: Record<string, string>): Promise<number>;
  spawn(options?: { args?: string[]; env?: Record<string, string> }): Promise<PlainProgram>;
  /** Output of every program launched so far, for failure reports. */
  output(): string;
  dispose(): Promise<void>;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitUntil<T>(
  what: string,
  probe: () => Promise<T | undefined | null | false> | T | undefined | null | false,
  timeoutMs: number,
  intervalMs = 100,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      const reason = lastError instanceof Error ? ` (last error: ${lastError.message})` : '';
      throw new Error(`Timed out after ${timeoutMs} ms waiting for ${what}${reason}`);
    }
    await sleep(intervalMs);
  }
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

function isAlive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** SIGTERM, then SIGKILL after a grace period; never by name. */
async function stopProcess(pid: number | undefined, graceMs = 3000): Promise<void> {
  if (!pid || !isAlive(pid)) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  const deadline = Date.now() + graceMs;
  while (isAlive(pid) && Date.now() < deadline) await sleep(50);
  if (isAlive(pid)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      /* already gone */
    }
  }
}

/** Collects a child's output, keeping the tail so a failure report stays readable. */
class OutputLog {
  private text = '';
  constructor(private readonly label: string) {}
  attach(child: ChildProcess): void {
    const add = (chunk: Buffer) => {
      this.text = (this.text + chunk.toString('utf8')).slice(-200_000);
    };
    child.stdout?.on('data', add);
    child.stderr?.on('data', add);
  }
  toString(): string {
    return this.text ? `----- ${this.label} -----\n${this.text}` : '';
  }
}

function readLine(
  child: ChildProcess,
  stream: NodeJS.ReadableStream,
  what: string,
): Promise<string> {
  return new Promise((resolve, reject) => {
    let buffer = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start`)), 15_000);
    stream.on('data', (chunk: Buffer) => {
      buffer += chunk.toString('utf8');
      const newline = buffer.indexOf('\n');
      if (newline >= 0) {
        clearTimeout(timer);
        resolve(buffer.slice(0, newline).trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} exited early with status ${code}`));
    });
  });
}

/** X-level helpers for the program's window, shared by driven and plain programs. */
function windowTools(pid: number, env: Record<string, string>, exited: Promise<number>) {
  const xdotool = async (...args: string[]) => {
    const result = spawnSync('xdotool', args, { env, encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed: ${result.stderr}`);
    return result.stdout;
  };
  const windowId = () =>
    waitUntil(
      'the window to be mapped',
      () => {
        const found = spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
          env,
          encoding: 'utf8',
        });
        return found.stdout.trim().split('\n').filter(Boolean)[0];
      },
      10_000,
    );
  return {
    xdotool,
    windowId,
    async key(keys: string) {
      const window = await windowId();
      spawnSync('xdotool', ['windowfocus', '--sync', window], { env });
      // Real (XTEST) input to the focused window: toolkits may ignore synthetic key events.
      await xdotool('key', '--clearmodifiers', keys);
    },
    async close() {
      const result = spawnSync(closeWindowTool, [await windowId()], { env, encoding: 'utf8' });
      if (result.status !== 0)
        throw new Error(`Could not ask the window to close: ${result.stderr}`);
      return await exited;
    },
  };
}

export async function startSession(): Promise<Session> {
  if (!existsSync(binaryPath)) {
    throw new Error(`${binaryPath} does not exist: build first with "bash scripts/build.sh".`);
  }
  const root = mkdtempSync(join(tmpdir(), 'driftlantern-e2e-'));
  const home = join(root, 'home');
  const runtime = join(root, 'runtime');
  for (const dir of [
    home,
    runtime,
    join(home, '.config'),
    join(home, '.local', 'share'),
    join(home, '.cache'),
  ]) {
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  }
  const pids: number[] = [];
  const logs: OutputLog[] = [];
  const apps: App[] = [];
  const env: Record<string, string> = {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    LANG: 'C.UTF-8',
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: runtime,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
  };

  const dispose = async () => {
    for (const app of apps) await app.quit().catch(() => undefined);
    for (const pid of [...pids].reverse()) await stopProcess(pid, 2000);
    try {
      // Web processes may still be flushing caches for a moment after their program ended.
      rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.error(`Could not remove ${root}: ${String(error)}`);
    }
  };

  try {
    // X server: -displayfd picks a free display and writes its number to fd 3.
    const xvfb = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      },
    );
    pids.push(xvfb.pid!);
    const xlog = new OutputLog('Xvfb');
    xlog.attach(xvfb);
    const display = await readLine(xvfb, xvfb.stdio[3] as NodeJS.ReadableStream, 'Xvfb');
    env.DISPLAY = `:${display}`;

    const bus = spawn(
      'dbus-daemon',
      ['--session', '--nofork', '--print-address=1', `--address=unix:path=${join(runtime, 'bus')}`],
      { stdio: ['ignore', 'pipe', 'pipe'], env },
    );
    pids.push(bus.pid!);
    env.DBUS_SESSION_BUS_ADDRESS = await readLine(bus, bus.stdout!, 'dbus-daemon');

    const keyring = spawn(
      'gnome-keyring-daemon',
      ['--foreground', '--unlock', '--components=secrets'],
      {
        stdio: ['pipe', 'ignore', 'ignore'],
        env,
      },
    );
    pids.push(keyring.pid!);
    keyring.stdin!.end('pw');
    await waitUntil(
      'the secret service on the private bus',
      () => {
        const reply = spawnSync(
          'dbus-send',
          [
            '--session',
            '--print-reply',
            '--dest=org.freedesktop.DBus',
            '/',
            'org.freedesktop.DBus.NameHasOwner',
            'string:org.freedesktop.secrets',
          ],
          { env, encoding: 'utf8' },
        );
        return reply.stdout.includes('boolean true');
      },
      10_000,
    );
  } catch (error) {
    await dispose();
    throw error;
  }

  const session: Session = {
    env,
    home,
    root,
    output: () => logs.map(String).filter(Boolean).join('\n'),
    dispose,
    async runSecondInstance(args, extraEnv = {}) {
      const child = spawn(binaryPath, args, {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...env, ...extraEnv },
      });
      pids.push(child.pid!);
      const log = new OutputLog(`second instance ${JSON.stringify(args)}`);
      log.attach(child);
      logs.push(log);
      return await new Promise<number>((resolve, reject) => {
        const timer = setTimeout(() => {
          void stopProcess(child.pid);
          reject(new Error(`The second instance did not exit within 20 s:\n${log}`));
        }, 20_000);
        child.once('exit', (code, signal) => {
          clearTimeout(timer);
          resolve(code ?? (signal ? 128 : -1));
        });
      });
    },
    async spawn(options = {}) {
      const child = spawn(binaryPath, options.args ?? [], {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...env, ...options.env },
      });
      const pid = child.pid!;
      pids.push(pid);
      const log = new OutputLog(
        `program ${JSON.stringify(options.args ?? [])} (without WebDriver)`,
      );
      log.attach(child);
      logs.push(log);
      const exited = new Promise<number>((resolve) =>
        child.once('exit', (code, signal) => resolve(code ?? (signal ? 128 : -1))),
      );
      return {
        pid,
        exited,
        output: () => String(log),
        ...windowTools(pid, env, exited),
        kill: () => stopProcess(pid),
      };
    },
    async launch(options = {}) {
      const state = mkdtempSync(join(root, 'app-'));
      const port = await freePort();
      const driverEnv = {
        ...env,
        ...options.env,
        DRIFTLANTERN_AUTOMATION: '1',
        DRIFTLANTERN_E2E_BINARY: options.binary ?? binaryPath,
        DRIFTLANTERN_E2E_STATE: state,
      };
      const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: driverEnv,
      });
      pids.push(driverProcess.pid!);
      const log = new OutputLog(
        `program ${JSON.stringify(options.args ?? [])} (with WebKitWebDriver)`,
      );
      log.attach(driverProcess);
      logs.push(log);
      const server = `http://127.0.0.1:${port}`;
      await waitUntil('WebKitWebDriver', async () => (await fetch(`${server}/status`)).ok, 15_000);

      const capabilities = {
        browserName: 'driftlantern-desktop',
        'webkitgtk:browserOptions': { binary: launcher, args: options.args ?? [] },
      };
      const driver = await new Builder().usingServer(server).withCapabilities(capabilities).build();
      const pid = await waitUntil(
        'the program to start',
        () => {
          const file = join(state, 'pid');
          return existsSync(file)
            ? Number(readFileSync(file, 'utf8').trim()) || undefined
            : undefined;
        },
        15_000,
      );
      pids.push(pid);
      const exited = waitUntil(
        'the program to exit',
        () => {
          const file = join(state, 'status');
          return existsSync(file)
            ? { status: Number(readFileSync(file, 'utf8').trim()) }
            : undefined;
        },
        24 * 3600_000,
        50,
      ).then((result) => result.status);

      let quitting: Promise<void> | undefined;
      const app: App = {
        driver,
        pid,
        exited,
        output: () => String(log),
        run: (script, ...args) => driver.executeScript(script as string, ...args),
        async invoke<T>(cmd: string, args: Record<string, unknown> = {}) {
          const outcome = (await driver.executeAsyncScript(
            `const [cmd, args, done] = arguments;
             window.webkit.messageHandlers.driftlantern.postMessage(JSON.stringify({ cmd, args }))
               .then((reply) => done({ ok: true, reply }), (error) => done({ ok: false, message: String(error && error.message || error) }));`,
            cmd,
            args,
          )) as { ok: boolean; reply?: unknown; message?: string };
          if (!outcome.ok) throw new Error(outcome.message);
          if (typeof outcome.reply !== 'string') throw new Error(`The host did not answer ${cmd}.`);
          return JSON.parse(outcome.reply) as T;
        },
        async recordEvents() {
          await driver.executeScript(`
            if (!window.__e2eEvents) {
              window.__e2eEvents = [];
              const deliver = window.__driftlanternEmit;
              window.__driftlanternEmit = (event, payload) => {
                let parsed = null;
                try { parsed = JSON.parse(payload); } catch {}
                window.__e2eEvents.push({ event, payload: parsed });
                if (deliver) deliver(event, payload);
              };
            }`);
        },
        async events(name) {
          const all = ((await driver.executeScript('return window.__e2eEvents || []')) ??
            []) as HostEventRecord[];
          return name ? all.filter((e) => e.event === name) : all;
        },
        async waitFor(target, timeoutMs = 15_000) {
          const probe =
            typeof target === 'string'
              ? async () =>
                  (await driver.executeScript(
                    'return !!document.querySelector(arguments[0])',
                    target,
                  )) as boolean
              : target;
          await waitUntil(
            typeof target === 'string' ? `"${target}"` : 'condition',
            probe,
            timeoutMs,
          );
        },
        async screenshot(file, crop) {
          // Two animation frames, so what was just rendered is painted.
          await driver.executeAsyncScript(
            'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
          );
          const png = Buffer.from(await driver.takeScreenshot(), 'base64');
          if (!crop) {
            writeFileSync(file, png);
            return;
          }
          const full = PNG.sync.read(png);
          const out = new PNG({ width: crop.width, height: crop.height });
          PNG.bitblt(full, out, crop.x, crop.y, crop.width, crop.height, 0, 0);
          writeFileSync(file, PNG.sync.write(out));
        },
        ...windowTools(pid, env, exited),
        async quit() {
          quitting ??= (async () => {
            const stillRunning = isAlive(pid);
            if (stillRunning)
              await Promise.race([driver.quit().catch(() => undefined), sleep(5000)]);
            else await Promise.race([driver.quit().catch(() => undefined), sleep(1000)]);
            await Promise.race([exited, sleep(3000)]);
            await stopProcess(pid);
            await stopProcess(driverProcess.pid);
          })();
          await quitting;
        },
      };
      apps.push(app);

      try {
        if (options.waitForInterface !== false || options.localStorage) {
          await app.waitFor(() => app.run(() => document.readyState === 'complete'), 20_000);
        }
        if (options.localStorage) {
          await driver.executeScript(
            'for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);',
            options.localStorage,
          );
          await driver.navigate().refresh();
        }
        if (options.waitForInterface !== false) {
          await app.waitFor(() => app.run(() => document.readyState === 'complete'), 20_000);
          await app.waitFor('#root > *', 20_000);
        }
      } catch (error) {
        throw new Error(`${error instanceof Error ? error.message : String(error)}\n${log}`);
      }
      return app;
    },
  };
  return session;
}

/**
 * One session per test file: started before the first test, disposed after the last; the
 * output of the programs is printed for every failed test.
 */
export function useSession(): () => Session {
  let current: Session | undefined;
  beforeAll(async () => {
    current = await startSession();
  });
  afterEach((context) => {
    if (context.task.result?.state === 'fail' && current) {
      console.error(`Output of the programs for "${context.task.name}":\n${current.output()}`);
    }
  });
  afterAll(async () => {
    await current?.dispose();
  });
  return () => {
    if (!current)
      throw new Error('The session is not started (useSession must run at file level).');
    return current;
  };
}
