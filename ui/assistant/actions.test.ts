import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../../tests/fakes/modelProvider';
import { DEFAULT_PROMPTS, DEFAULT_SETTINGS, type DesktopSettings } from '../workspace/settings';
import { askAboutDiagram, cleanDiagramSource, fixDiagram, generateDiagram } from './actions';
import { buildMessages, fillTemplate } from './prompts';

describe('fillTemplate and buildMessages', () => {
  it('fills generate for PlantUML with the description as typed, LANGUAGE in both places', () => {
    const [system, user] = buildMessages(DEFAULT_PROMPTS.generate, [
      ['LANGUAGE', 'PlantUML'],
      ['DESCRIPTION', 'a login flow'],
    ]);
    expect(system).toEqual({ role: 'system', content: DEFAULT_PROMPTS.generate.system });
    expect(user.content).toBe(
      'Diagram language: PlantUML\n\nDescription:\na login flow\n\nOutput the PlantUML diagram code only.',
    );
  });

  it.each([
    // An earlier placeholder inside a later value stays as typed.
    [
      '{{DESCRIPTION}}',
      [
        ['LANGUAGE', 'D2'],
        ['DESCRIPTION', 'use {{LANGUAGE}}'],
      ],
      'use {{LANGUAGE}}',
    ],
    // A later placeholder inside an earlier value gets filled.
    [
      '{{DIAGRAM}}|{{ERROR}}|{{INTENT}}',
      [
        ['DIAGRAM', 'a {{ERROR}} b {{INTENT}}'],
        ['ERROR', 'E'],
        ['INTENT', 'I'],
      ],
      'a E b I|E|I',
    ],
    // Other spellings and unknown names stay; values go in literally.
    [
      '{{ language }} {LANGUAGE} {{Language}} {{OTHER}} {{LANGUAGE}}',
      [['LANGUAGE', '$&$1']],
      '{{ language }} {LANGUAGE} {{Language}} {{OTHER}} $&$1',
    ],
  ] as const)('fills %j in order', (text, values, expected) => {
    expect(fillTemplate(text, values)).toBe(expected);
  });

  it('sends a placeholder written into the system text unfilled', () => {
    const [system] = buildMessages({ system: 'Speak {{LANGUAGE}}', user: '' }, [
      ['LANGUAGE', 'D2'],
    ]);
    expect(system.content).toBe('Speak {{LANGUAGE}}');
  });
});

describe('cleanDiagramSource', () => {
  it.each([
    ['```Mermaid\nflowchart TD\n```', 'flowchart TD'],
    ['  ```d2\n\n  a -> b  \n```  ', 'a -> b'],
    ['Here it is:\n```mermaid\nflowchart TD\n```', 'Here it is:\n```mermaid\nflowchart TD'],
    ['```json\n{"a": 1}\n```', 'json\n{"a": 1}'],
    ['flowchart TD\n```\nA --> B', 'flowchart TD\n```\nA --> B'],
    ['```\ngraph {}\n```\nThat is all.', 'graph {}\n```\nThat is all.'],
    ['no fences at all', 'no fences at all'],
  ])('%j', (answer, expected) => {
    expect(cleanDiagramSource(answer)).toBe(expected);
  });
});

describe('actions against a provider', () => {
  let fake: FakeProvider;
  let settings: DesktopSettings;

  beforeAll(async () => {
    fake = await startFakeProvider();
  });
  afterAll(() => fake.close());
  beforeEach(() => {
    fake.reset({ pieces: ['```mermaid\nflowchart LR\n  A --> B\n```'] });
    settings = {
      ...DEFAULT_SETTINGS,
      ollamaEndpoint: fake.url,
      model: 'llama3.2:latest',
      stream: false,
    };
  });

  const userMessage = () => JSON.parse(fake.requests.at(-1)!.body).messages[1].content as string;

  it('generate returns the cleaned answer', async () => {
    await expect(generateDiagram(settings, 'mermaid', 'two boxes')).resolves.toBe(
      'flowchart LR\n  A --> B',
    );
  });

  it('fix sends the whole render error, or the fixed words without one, and an empty intent line', async () => {
    await fixDiagram(settings, 'graphviz', 'digraph {', 'line one\nline two', 'keep it');
    expect(userMessage()).toContain(
      'Render error:\nline one\nline two\n\nUser intent (optional):\nkeep it\n',
    );
    await fixDiagram(settings, 'graphviz', 'digraph {', null, '');
    expect(userMessage()).toContain('Render error:\nNo render error reported.\n');
    expect(userMessage()).toContain(
      'User intent (optional):\n\n\nReturn the corrected Graphviz source code only.',
    );
  });

  it('ask sends one self-contained question and trims the answer', async () => {
    fake.reset({ pieces: ['  It shows **two** boxes.  \n'] });
    await expect(askAboutDiagram(settings, 'd2', 'a -> b', '  What is this?  ')).resolves.toBe(
      'It shows **two** boxes.',
    );
    await askAboutDiagram(settings, 'd2', 'a -> b', 'And now?');
    const sent = JSON.parse(fake.requests.at(-1)!.body).messages;
    expect(sent).toEqual([
      {
        role: 'system',
        content:
          "You are a concise D2 diagram assistant. Explain the supplied diagram and answer the user's question.",
      },
      { role: 'user', content: 'D2 source:\na -> b\n\nQuestion:\nAnd now?' },
    ]);
  });

  it('passes the provider failure text on unchanged', async () => {
    fake.reset({ failure: { status: 500, body: 'model exploded' } });
    const failure = await generateDiagram(settings, 'mermaid', 'x').catch((e: Error) => e.message);
    expect(failure).toContain('model exploded');
  });
});
