import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../../tests/fakes/modelProvider';
import { listModels, requestCompletion, type ModelClientSettings } from './modelClient';

let fake: FakeProvider;
beforeAll(async () => {
  fake = await startFakeProvider();
});
afterAll(() => fake.close());
beforeEach(() => fake.reset());

// Tables pass plain objects; the provider values in them are checked by the cases.
function settings(overrides: Record<string, unknown> = {}): ModelClientSettings {
  return {
    provider: 'ollama',
    ollamaEndpoint: fake.url,
    ollamaApiKey: '',
    openAICompatibleEndpoint: `${fake.url}/v1`,
    openAIApiKey: '',
    customEndpoint: `${fake.url}/custom/v1`,
    customApiKey: '',
    model: 'llama3.2:latest',
    temperature: 0.2,
    stream: true,
    ...overrides,
  } as ModelClientSettings;
}

const messages = [
  { role: 'system' as const, content: 'sys' },
  { role: 'user' as const, content: 'draw' },
];

const lastRequest = () => fake.requests[fake.requests.length - 1];

describe('request URL, headers and bodies', () => {
  it.each([
    ['ollama, trailing slash', { ollamaEndpoint: `  ${'URL'}/  ` }, '/api/chat'],
    [
      'openAI, double slash after /v1',
      { provider: 'openAICompatible', openAICompatibleEndpoint: 'URL/v1//' },
      '/v1/chat/completions',
    ],
    ['custom keeps its own path', { provider: 'custom' }, '/custom/v1/chat/completions'],
  ])('%s', async (_name, overrides, path) => {
    const patch = Object.fromEntries(
      Object.entries(overrides).map(([k, v]) => [k, String(v).replace('URL', fake.url)]),
    );
    await requestCompletion(settings(patch), messages);
    expect(lastRequest().path).toBe(path);
  });

  it.each([
    ['empty key', '', undefined],
    ['blank key', '   ', undefined],
    ['padded key', '  sk-123 ', 'Bearer sk-123'],
  ])('%s sends the right Authorization', async (_name, key, expected) => {
    await listModels(settings({ provider: 'openAICompatible', openAIApiKey: key }));
    await requestCompletion(
      settings({ provider: 'openAICompatible', openAIApiKey: key }),
      messages,
    );
    for (const request of fake.requests) {
      expect(request.headers.authorization).toBe(expected);
      expect(request.headers['content-type']).toBe('application/json');
    }
  });

  it('sends the Ollama body in order, the model untrimmed', async () => {
    await requestCompletion(
      settings({ model: 'llama3.2 ', stream: false, temperature: 0.7 }),
      messages,
    );
    expect(lastRequest().method).toBe('POST');
    expect(lastRequest().body).toBe(
      '{"model":"llama3.2 ","messages":[{"role":"system","content":"sys"},{"role":"user","content":"draw"}],"stream":false,"options":{"temperature":0.7}}',
    );
  });

  it('sends the OpenAI-style body in order', async () => {
    await requestCompletion(settings({ provider: 'custom', model: 'm', stream: true }), messages);
    expect(lastRequest().body).toBe(
      '{"model":"m","messages":[{"role":"system","content":"sys"},{"role":"user","content":"draw"}],"temperature":0.2,"stream":true}',
    );
  });
});

describe('answers', () => {
  const tricky = ['graph → ü', ' 🙂 done', '\nend'];
  it.each([
    ['ollama whole', { provider: 'ollama', stream: false }, {}],
    ['openAI whole', { provider: 'openAICompatible', stream: false }, {}],
    ['ollama stream, 2-byte chunks', { provider: 'ollama' }, { chunkBytes: 2, chunkDelayMs: 1 }],
    [
      'ollama stream, last line without line feed',
      { provider: 'ollama' },
      { omitFinalNewline: true, closingLine: false, chunkBytes: 7 },
    ],
    [
      'openAI stream, CRLF, events, comments, [DONE]',
      { provider: 'openAICompatible' },
      { lineEnding: '\r\n' as const, sseExtras: true, chunkBytes: 5 },
    ],
    [
      'openAI stream, no final line feed',
      { provider: 'custom' },
      { omitFinalNewline: true, closingLine: false, chunkBytes: 2 },
    ],
  ])('%s', async (_name, overrides, switches) => {
    fake.set({ pieces: tricky, ...switches });
    await expect(requestCompletion(settings(overrides), messages)).resolves.toBe(tricky.join(''));
  });

  it('takes an Ollama single document for a stream request, but not an OpenAI-style one', async () => {
    fake.set({ ignoreStream: true });
    await expect(requestCompletion(settings(), messages)).resolves.toBe('flowchart TD\n  A --> B');
    await expect(
      requestCompletion(settings({ provider: 'openAICompatible' }), messages),
    ).rejects.toThrow('The provider returned an empty response.');
  });

  it('fails on an empty answer', async () => {
    fake.set({ pieces: [''] });
    for (const stream of [true, false]) {
      await expect(requestCompletion(settings({ stream }), messages)).rejects.toThrow(
        'The provider returned an empty response.',
      );
    }
  });
});

describe('failures', () => {
  it.each([
    [
      { provider: 'localEngine' },
      'The built-in engine is currently available in the macOS edition only.',
    ],
    [{ model: '  ' }, 'Select a model in Settings before using AI tools.'],
    [{ ollamaEndpoint: ' ' }, 'Configure a provider endpoint in Settings.'],
  ])('chat refuses %o before any request', async (overrides, message) => {
    await expect(requestCompletion(settings(overrides), messages)).rejects.toThrow(message);
    expect(fake.requests).toHaveLength(0);
  });

  it.each([
    [{ status: 401, body: '' }, '401 Unauthorized'],
    [{ status: 500, body: 'model "x" not found' }, 'model "x" not found'],
  ])('status %o fails with the body or the status line', async (failure, message) => {
    fake.set({ failure });
    await expect(requestCompletion(settings(), messages)).rejects.toThrow(message);
    await expect(listModels(settings())).rejects.toThrow(message);
  });

  it('reports a refused connection and a body that is not JSON with their own messages', async () => {
    const closed = await startFakeProvider();
    await closed.close();
    await expect(listModels(settings({ ollamaEndpoint: closed.url }))).rejects.toThrow(
      `Could not reach ${closed.url}/api/tags: fetch failed`,
    );
    fake.set({ rawBody: '<html>proxy error</html>' });
    const notJson = /^The provider's answer is not valid JSON: .*JSON/;
    await expect(listModels(settings())).rejects.toThrow(notJson);
    await expect(requestCompletion(settings({ stream: false }), messages)).rejects.toThrow(notJson);
  });
});

describe('listModels', () => {
  it('lists both formats in the provider order, skipping empty ids', async () => {
    fake.set({ ollamaModels: ['b', '', 'a'] });
    await expect(listModels(settings())).resolves.toEqual(['b', 'a']);
    expect(lastRequest()).toMatchObject({ method: 'GET', path: '/api/tags' });
    await expect(listModels(settings({ provider: 'openAICompatible' }))).resolves.toEqual([
      'local-model',
      'other-model',
    ]);
    expect(lastRequest().path).toBe('/v1/models');
  });

  it('treats a missing list as empty and asks nothing for localEngine', async () => {
    fake.set({ ollamaModels: null, openAIModels: null });
    await expect(listModels(settings())).resolves.toEqual([]);
    await expect(listModels(settings({ provider: 'custom' }))).resolves.toEqual([]);
    const before = fake.requests.length;
    await expect(listModels(settings({ provider: 'localEngine' }))).resolves.toEqual([]);
    expect(fake.requests).toHaveLength(before);
  });

  it('needs an endpoint', async () => {
    await expect(listModels(settings({ ollamaEndpoint: '' }))).rejects.toThrow(
      'Configure a provider endpoint first.',
    );
  });
});
