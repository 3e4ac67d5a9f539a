// The assistant in the real window, against a loopback model server that sends no CORS headers.
import { By, Key } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../fakes/modelProvider';
import type { App } from './harness';
import { useSession } from './harness';
import {
  clickAction,
  editorLines,
  editorKeys,
  launchWorkspace,
  replaceSource,
  shownError,
  waitForDiagramWith,
} from './diagramViews';

const session = useSession();
let fake: FakeProvider;

beforeAll(async () => {
  fake = await startFakeProvider();
});
afterAll(() => fake.close());

const primaryButtons = (app: App) =>
  app.run(() => {
    const found: [string, boolean, string][] = [];
    for (const tab of ['generate', 'ask', 'fix']) {
      [...document.querySelectorAll<HTMLButtonElement>('.ai-tabs [role="tab"]')]
        .find((b) => b.textContent === tab)!
        .click();
      const button = document.querySelector<HTMLButtonElement>('.ai-primary')!;
      found.push([button.textContent ?? '', button.disabled, button.title]);
    }
    return found;
  });

async function openTab(app: App, tab: string) {
  await app.driver.findElement(By.xpath(`//*[@role="tab" and normalize-space()="${tab}"]`)).click();
}

async function typeInPanel(app: App, text: string) {
  const field = await app.driver.findElement(By.css('.ai-pane textarea'));
  await field.clear();
  await field.sendKeys(text);
}

const text = (app: App, css: string) =>
  app.run((selector: string) => document.querySelector(selector)?.textContent ?? null, css);

const lastUserMessage = () =>
  JSON.parse(fake.requests.filter((r) => r.path === '/api/chat').at(-1)!.body).messages[1]
    .content as string;

test('without a model every primary button is disabled and says where to configure one', async () => {
  const app = await launchWorkspace(session(), { ollamaEndpoint: fake.url, model: '' });
  try {
    await typeInPanel(app, 'something');
    expect(await primaryButtons(app)).toEqual([
      ['Generate', true, 'Configure a model from the system Settings menu'],
      ['Send', true, 'Configure a model from the system Settings menu'],
      ['Fix', true, 'Configure a model from the system Settings menu'],
    ]);
    await openTab(app, 'ask');
    expect(await text(app, '.ai-empty p')).toBe(
      'Choose a provider and model in Settings to use AI tools.',
    );
  } finally {
    await app.quit();
  }
});

describe('with a model configured', () => {
  let app: App;
  beforeAll(async () => {
    app = await launchWorkspace(session(), {
      provider: 'ollama',
      ollamaEndpoint: fake.url,
      model: 'llama3.2:latest',
      stream: true,
      liveRender: false,
    });
  });
  afterAll(() => app?.quit());

  test('a generated proposal is applied, marked unsaved, rendered with live rendering off and undone by one Ctrl+Z', async () => {
    const before = await editorLines(app);
    fake.reset({
      pieces: ['```mermaid\n', 'flowchart LR\n', '  P[Proposal] --> Done\n', '```'],
    });
    await openTab(app, 'generate');
    await typeInPanel(app, 'two boxes');
    await app.driver.findElement(By.css('.ai-primary')).click();
    await app.waitFor(
      async () => (await text(app, '.proposal'))?.includes('Proposal') ?? false,
    );
    expect(await text(app, '.proposal')).toBe(
      'Generated Mermaid\nflowchart LR\n  P[Proposal] --> Done',
    );
    await app.driver.findElement(By.css('.ai-apply')).click();

    await waitForDiagramWith(app, 'Proposal');
    expect(await editorLines(app)).toEqual([
      'flowchart LR',
      '  P[Proposal] --> Done',
    ]);
    expect(await text(app, '.toolbar .file-state')).toBe('Unsaved');
    expect(await app.run(() => document.querySelector('.proposal'))).toBeNull();

    await editorKeys(app, Key.chord(Key.CONTROL, 'z'));
    await app.waitFor(
      async () => JSON.stringify(await editorLines(app)) === JSON.stringify(before),
    );
  });

  test('fix sends the whole render error while the ask tab shows its first line', async () => {
    await replaceSource(app, 'flowchart TD\n  A --> ');
    await clickAction(app, 'render');
    await app.waitFor(async () => (await shownError(app)) !== null, 60_000);
    const error = (await shownError(app))!.text;
    expect(error).toContain('\n');

    await openTab(app, 'ask');
    expect(await text(app, '.ai-empty p')).toBe(`I found a render error: ${error.split('\n')[0]}`);

    fake.reset({ pieces: ['flowchart TD\n  A --> B'] });
    await openTab(app, 'fix');
    await typeInPanel(app, 'keep A');
    await app.driver.findElement(By.css('.ai-primary')).click();
    await app.waitFor(
      async () => (await text(app, '.proposal'))?.startsWith('Proposed fix') ?? false,
    );
    expect(lastUserMessage()).toContain(
      `Render error:\n${error}\n\nUser intent (optional):\nkeep A\n`,
    );
  });

  test('answers are formatted Markdown without scripts or event attributes', async () => {
    fake.reset({
      pieces: [
        'Here:\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\ncode block\n```\n',
        '<script>window.__pwned = 1</script><img src="x" onerror="window.__pwned = 2">',
      ],
    });
    await openTab(app, 'ask');
    await typeInPanel(app, 'What is this?');
    await app.driver.findElement(By.css('.ai-primary')).click();
    await app.waitFor('.chat-bubble .markdown-content');
    const shown = await app.run(() => {
      const answer = document.querySelector('.chat-bubble:not(.from-user) .markdown-content')!;
      return {
        table: !!answer.querySelector('table td'),
        code: answer.querySelector('pre code')?.textContent ?? null,
        script: !!answer.querySelector('script'),
        onerror: !!answer.querySelector('[onerror]'),
        pwned: (window as unknown as { __pwned?: number }).__pwned ?? null,
        field: document.querySelector<HTMLTextAreaElement>('.ai-pane textarea')!.value,
        question: document.querySelector('.chat-bubble.from-user p')?.textContent ?? null,
      };
    });
    expect(shown).toEqual({
      table: true,
      code: 'code block\n',
      script: false,
      onerror: false,
      pwned: null,
      field: '',
      question: 'What is this?',
    });
  });

  test('a failed request shows its error on every tab and keeps the question', async () => {
    fake.reset({ failure: { status: 500, body: 'model exploded' } });
    await openTab(app, 'ask');
    await typeInPanel(app, 'Still there?');
    await app.driver.findElement(By.css('.ai-primary')).click();
    await app.waitFor('.ai-request-error');
    const error = await text(app, '.ai-request-error');
    expect(error).toContain('model exploded');
    for (const tab of ['generate', 'fix', 'ask']) {
      await openTab(app, tab);
      expect(await text(app, '.ai-request-error')).toBe(error);
    }
    expect(
      await app.run(() => document.querySelector<HTMLTextAreaElement>('.ai-pane textarea')!.value),
    ).toBe('Still there?');
  });
});
