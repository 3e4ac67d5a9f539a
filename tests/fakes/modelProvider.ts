// A loopback model server that speaks the Ollama API (/api/tags, /api/chat) and the
// OpenAI-style API (any prefix + /models, /chat/completions). Like a stock local server
// it sends no CORS headers. Switches shape the answers so tests can reach the awkward
// cases: chunks split mid-line or mid-character, CRLF lines, event and comment lines,
// a stream request answered with one document, error statuses.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeProviderSwitches {
  /** Model names of /api/tags; null leaves out the `models` member. */
  ollamaModels: string[] | null;
  /** Model ids of /models; null leaves out the `data` member. */
  openAIModels: string[] | null;
  /** The answer's pieces: one line each when streamed, joined when whole. */
  pieces: string[];
  /** Line ending of streamed answers. */
  lineEnding: '\n' | '\r\n';
  /** Add event-name and comment lines to OpenAI-style streams. */
  sseExtras: boolean;
  /** Leave the line feed off the last streamed line. */
  omitFinalNewline: boolean;
  /** End streams with Ollama's done line or OpenAI's [DONE]. */
  closingLine: boolean;
  /** Answer a stream request with one whole JSON document. */
  ignoreStream: boolean;
  /** Send the body in chunks of this many bytes (0: one write). */
  chunkBytes: number;
  /** Pause between chunks, in milliseconds. */
  chunkDelayMs: number;
  /** Answer every request with this status and body instead. */
  failure: { status: number; body: string } | null;
  /** Hold list answers back this long, in milliseconds. */
  listDelayMs: number;
  /** Answer every request with status 200 and this raw text instead. */
  rawBody: string | null;
}

export interface RecordedRequest {
  method: string;
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

export interface FakeProvider {
  /** Base URL, e.g. http://127.0.0.1:40123 (no trailing slash). */
  url: string;
  requests: RecordedRequest[];
  switches: FakeProviderSwitches;
  /** Merges new switches over the current ones. */
  set(next: Partial<FakeProviderSwitches>): void;
  /** Back to the default switches (plus `next`), with the request log emptied. */
  reset(next?: Partial<FakeProviderSwitches>): void;
  close(): Promise<void>;
}

export const DEFAULT_SWITCHES: FakeProviderSwitches = {
  ollamaModels: ['llama3.2:latest', 'qwen2.5-coder:7b'],
  openAIModels: ['local-model', 'other-model'],
  pieces: ['flowchart TD\n', '  A --> B'],
  lineEnding: '\n',
  sseExtras: false,
  omitFinalNewline: false,
  closingLine: true,
  ignoreStream: false,
  chunkBytes: 0,
  chunkDelayMs: 0,
  failure: null,
  listDelayMs: 0,
  rawBody: null,
};

function readBody(request: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    request.on('error', reject);
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function sendChunked(
  response: ServerResponse,
  status: number,
  contentType: string,
  text: string,
  s: FakeProviderSwitches,
): Promise<void> {
  response.writeHead(status, { 'Content-Type': contentType });
  const bytes = Buffer.from(text, 'utf8');
  const size = s.chunkBytes > 0 ? s.chunkBytes : bytes.length || 1;
  for (let offset = 0; offset < bytes.length; offset += size) {
    response.write(bytes.subarray(offset, offset + size));
    if (s.chunkDelayMs > 0) await sleep(s.chunkDelayMs);
  }
  response.end();
}

function joinLines(lines: string[], s: FakeProviderSwitches): string {
  const joined = lines.join(s.lineEnding);
  return s.omitFinalNewline ? joined : joined + s.lineEnding;
}

function ollamaStream(s: FakeProviderSwitches): string {
  const lines = s.pieces.map((content) =>
    JSON.stringify({ model: 'fake', message: { role: 'assistant', content }, done: false }),
  );
  if (s.closingLine) {
    lines.push(
      JSON.stringify({ model: 'fake', message: { role: 'assistant', content: '' }, done: true }),
    );
  }
  return joinLines(lines, s);
}

function openAIStream(s: FakeProviderSwitches): string {
  const lines: string[] = [];
  if (s.sseExtras) lines.push(': keep-alive comment', 'event: message', '');
  for (const content of s.pieces) {
    lines.push(`data: ${JSON.stringify({ choices: [{ index: 0, delta: { content } }] })}`);
    if (s.sseExtras) lines.push('');
  }
  if (s.closingLine) lines.push('data: [DONE]');
  return joinLines(lines, s);
}

function ollamaWhole(s: FakeProviderSwitches): string {
  return JSON.stringify({
    model: 'fake',
    message: { role: 'assistant', content: s.pieces.join('') },
    done: true,
  });
}

function openAIWhole(s: FakeProviderSwitches): string {
  return JSON.stringify({
    choices: [{ index: 0, message: { role: 'assistant', content: s.pieces.join('') } }],
  });
}

/** The streamed chat body the fake sends for these switches (also used by benchmarks). */
export function streamedChatBody(
  format: 'ollama' | 'openAI',
  switches: FakeProviderSwitches,
): string {
  return format === 'ollama' ? ollamaStream(switches) : openAIStream(switches);
}

function wantsStream(body: string): boolean {
  try {
    return (JSON.parse(body) as { stream?: unknown }).stream === true;
  } catch {
    return false;
  }
}

async function handle(
  request: IncomingMessage,
  response: ServerResponse,
  provider: FakeProvider,
): Promise<void> {
  const body = await readBody(request);
  const path = new URL(request.url ?? '/', 'http://127.0.0.1').pathname;
  const method = request.method ?? 'GET';
  provider.requests.push({ method, path, headers: { ...request.headers }, body });
  const s = provider.switches;

  if (s.failure) {
    await sendChunked(response, s.failure.status, 'text/plain', s.failure.body, s);
    return;
  }
  if (s.rawBody !== null) {
    await sendChunked(response, 200, 'text/plain', s.rawBody, s);
    return;
  }
  const json = 'application/json';
  if (method === 'GET' && path === '/api/tags') {
    if (s.listDelayMs > 0) await sleep(s.listDelayMs);
    const models = s.ollamaModels?.map((name) => ({ name, model: name, size: 1 }));
    await sendChunked(response, 200, json, JSON.stringify(models ? { models } : {}), s);
  } else if (method === 'GET' && path.endsWith('/models')) {
    if (s.listDelayMs > 0) await sleep(s.listDelayMs);
    const data = s.openAIModels?.map((id) => ({ id, object: 'model' }));
    await sendChunked(response, 200, json, JSON.stringify(data ? { object: 'list', data } : {}), s);
  } else if (method === 'POST' && path === '/api/chat') {
    const stream = wantsStream(body) && !s.ignoreStream;
    const text = stream ? ollamaStream(s) : ollamaWhole(s);
    await sendChunked(response, 200, stream ? 'application/x-ndjson' : json, text, s);
  } else if (method === 'POST' && path.endsWith('/chat/completions')) {
    const stream = wantsStream(body) && !s.ignoreStream;
    const text = stream ? openAIStream(s) : openAIWhole(s);
    await sendChunked(response, 200, stream ? 'text/event-stream' : json, text, s);
  } else {
    await sendChunked(response, 404, 'text/plain', '404 page not found', s);
  }
}

export async function startFakeProvider(
  switches: Partial<FakeProviderSwitches> = {},
): Promise<FakeProvider> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  const provider: FakeProvider = {
    url: `http://127.0.0.1:${port}`,
    requests: [],
    switches: { ...DEFAULT_SWITCHES, ...switches },
    set(next) {
      provider.switches = { ...provider.switches, ...next };
    },
    reset(next = {}) {
      provider.switches = { ...DEFAULT_SWITCHES, ...next };
      provider.requests.length = 0;
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
  server.on('request', (request, response) => {
    handle(request, response, provider).catch(() => response.destroy());
  });
  return provider;
}
