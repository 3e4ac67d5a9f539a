// The real GTK dialogs, answered through the X keyboard the way a user would: the chosen
// file reaches the page and becomes readable, and a dismissed question answers its
// cancelling label.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { useSession, type App } from './harness';

const session = useSession();
let app: App;

beforeAll(async () => {
  app = await session().launch({ binary: process.env.DRIFTLANTERN_E2E_BINARY });
});

afterAll(async () => {
  await app?.quit();
});

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for the dialog window titled `title`, focuses it and types into it. xdotool runs
// synchronously, so it is only called once the pending command has reached the driver and
// never with --sync (which would block this process while the dialog is still opening).
async function answer(title: string, ...keys: string[][]) {
  let window = '';
  for (let attempt = 0; attempt < 50 && !window; attempt++) {
    await pause(200);
    window = (await app.xdotool('search', '--onlyvisible', '--name', `^${title}$`).catch(() => ''))
      .trim()
      .split('\n')[0];
  }
  if (!window) throw new Error(`the dialog "${title}" did not appear`);
  await app.xdotool('windowfocus', window);
  await pause(600);
  // GTK needs a moment after Ctrl+L before the location field takes typing.
  for (const step of keys) {
    await app.xdotool(...step);
    await pause(600);
  }
}

test('a file chosen in the open dialog can be read; the save dialog writes where the user typed', async () => {
  const source = join(session().root, 'picked.d2');
  writeFileSync(source, 'a -> b\n');
  const opening = app.invoke<string>('dialog:open', {
    multiple: false,
    directory: false,
    filters: [{ name: 'Diagrams', extensions: ['d2', 'mmd'] }],
  });
  await answer('Open File', ['key', 'ctrl+l'], ['type', source], ['key', 'Return']);
  const chosen = await opening;
  expect(chosen).toBe(source);
  expect(await app.invoke('read_text_file', { path: chosen })).toBe('a -> b\n');

  const target = join(session().root, 'saved.d2');
  const saving = app.invoke<string>('dialog:save', { defaultPath: 'diagram.d2' });
  await answer('Save File', ['key', 'ctrl+a'], ['type', target], ['key', 'Return']);
  expect(await saving).toBe(target);
  await app.invoke('write_text_file', { path: target, content: 'x -> y\n' });
  expect(readFileSync(target, 'utf8')).toBe('x -> y\n');
});

test('a question closed with Escape answers its cancelling label', async () => {
  const asking = app.invoke<string>('dialog:message', {
    message: 'Discard the changes?',
    title: 'Unsaved changes',
    kind: 'warning',
    buttons: 'YesNo',
  });
  await answer('Unsaved changes', ['key', 'Escape']);
  expect(await asking).toBe('No');
});
