// The one place that talks to a language model: the Ollama chat/tags API and the
// OpenAI-style chat-completions/models API. No state, no retries, no time-out.
import type { DesktopSettings } from '../workspace/settings';
import { forEachLine } from './lineStream';

export interface ChatMessage {
  role: 'system' | 'user';
  content: string;
}

/** The settings keys the client reads; the whole settings record satisfies it. */
export type ModelClientSettings = Pick<
  DesktopSettings,
  | 'provider'
  | 'ollamaEndpoint'
  | 'ollamaApiKey'
  | 'openAICompatibleEndpoint'
  | 'openAIApiKey'
  | 'customEndpoint'
  | 'customApiKey'
  | 'model'
  | 'temperature'
  | 'stream'
>;

type WireFormat = 'ollama' | 'openAI';

interface ProviderTarget {
  format: WireFormat;
  endpoint: string;
  apiKey: string;
}

export const LOCAL_ENGINE_CHAT_ERROR =
  'The built-in engine is currently available in the macOS edition only.';
export const NO_MODEL_ERROR = 'Select a model in Settings before using AI tools.';
export const NO_CHAT_ENDPOINT_ERROR = 'Configure a provider endpoint in Settings.';
export const NO_LIST_ENDPOINT_ERROR = 'Configure a provider endpoint first.';
export const EMPTY_RESPONSE_ERROR = 'The provider returned an empty response.';

const PATHS: Record<WireFormat, { chat: string; models: string }> = {
  ollama: { chat: '/api/chat', models: '/api/tags' },
  openAI: { chat: '/chat/completions', models: '/models' },
};

function providerTarget(settings: ModelClientSettings): ProviderTarget | null {
  switch (settings.provider) {
    case 'ollama':
      return { format: 'ollama', endpoint: settings.ollamaEndpoint, apiKey: settings.ollamaApiKey };
    case 'openAICompatible':
      return {
        format: 'openAI',
        endpoint: settings.openAICompatibleEndpoint,
        apiKey: settings.openAIApiKey,
      };
    case 'custom':
      return { format: 'openAI', endpoint: settings.customEndpoint, apiKey: settings.customApiKey };
    default:
      return null;
  }
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The endpoint trimmed, without trailing slashes, followed by the operation's path. */
export function requestUrl(endpoint: string, path: string): string {
  return text(endpoint).replace(/\/+$/, '') + path;
}

export function requestHeaders(apiKey: string): Record<string, string> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  const key = text(apiKey);
  if (key) headers.Authorization = `Bearer ${key}`;
  return headers;
}

function chatBody(format: WireFormat, settings: ModelClientSettings, messages: ChatMessage[]) {
  const wireMessages = messages.map(({ role, content }) => ({ role, content }));
  return format === 'ollama'
    ? {
        model: settings.model,
        messages: wireMessages,
        stream: settings.stream,
        options: { temperature: settings.temperature },
      }
    : {
        model: settings.model,
        messages: wireMessages,
        temperature: settings.temperature,
        stream: settings.stream,
      };
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// The web view reports any network failure as a bare "Load failed"; the address tells
// the user which endpoint did not answer.
async function send(url: string, init: RequestInit): Promise<Response> {
  try {
    return await fetch(url, init);
  } catch (error) {
    throw new Error(`Could not reach ${url}: ${messageOf(error)}`);
  }
}

async function readJson(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text) as unknown;
  } catch (error) {
    throw new Error(`The provider's answer is not valid JSON: ${messageOf(error)}`);
  }
}

async function failUnlessOk(response: Response): Promise<void> {
  if (response.ok) return;
  const body = await response.text();
  throw new Error(body || `${response.status} ${response.statusText}`);
}

function member(value: unknown, key: string): unknown {
  return value !== null && typeof value === 'object'
    ? (value as Record<string, unknown>)[key]
    : undefined;
}

function firstChoice(value: unknown): unknown {
  const choices = member(value, 'choices');
  return Array.isArray(choices) ? choices[0] : undefined;
}

function stringOrEmpty(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The answer of a whole (non-streamed) body. */
function wholeAnswer(format: WireFormat, body: unknown): string {
  const message =
    format === 'ollama' ? member(body, 'message') : member(firstChoice(body), 'message');
  return stringOrEmpty(member(message, 'content'));
}

function parseOrUndefined(line: string): unknown {
  try {
    return JSON.parse(line);
  } catch {
    return undefined;
  }
}

export function ollamaLinePiece(line: string): string {
  return stringOrEmpty(member(member(parseOrUndefined(line), 'message'), 'content'));
}

export function openAILinePiece(line: string): string {
  let data = line.trim();
  if (data.startsWith('data:')) data = data.slice('data:'.length).trimStart();
  if (data === '' || data === '[DONE]') return '';
  return stringOrEmpty(member(member(firstChoice(parseOrUndefined(data)), 'delta'), 'content'));
}

async function streamedAnswer(format: WireFormat, response: Response): Promise<string> {
  if (!response.body) return '';
  const linePiece = format === 'ollama' ? ollamaLinePiece : openAILinePiece;
  const pieces: string[] = [];
  await forEachLine(response.body, (line) => {
    const piece = linePiece(line);
    if (piece) pieces.push(piece);
  });
  return pieces.join('');
}

/** Sends the messages to the configured provider and returns the whole answer. */
export async function requestCompletion(
  settings: ModelClientSettings,
  messages: ChatMessage[],
): Promise<string> {
  if (settings.provider === 'localEngine') throw new Error(LOCAL_ENGINE_CHAT_ERROR);
  if (!text(settings.model)) throw new Error(NO_MODEL_ERROR);
  const target = providerTarget(settings);
  if (!target || !text(target.endpoint)) throw new Error(NO_CHAT_ENDPOINT_ERROR);

  const response = await send(requestUrl(target.endpoint, PATHS[target.format].chat), {
    method: 'POST',
    headers: requestHeaders(target.apiKey),
    body: JSON.stringify(chatBody(target.format, settings, messages)),
  });
  await failUnlessOk(response);

  const answer = settings.stream
    ? await streamedAnswer(target.format, response)
    : wholeAnswer(target.format, await readJson(response));
  if (!answer) throw new Error(EMPTY_RESPONSE_ERROR);
  return answer;
}

/** The identifiers of the models the configured provider offers, in its order. */
export async function listModels(settings: ModelClientSettings): Promise<string[]> {
  if (settings.provider === 'localEngine') return [];
  const target = providerTarget(settings);
  if (!target || !text(target.endpoint)) throw new Error(NO_LIST_ENDPOINT_ERROR);

  const response = await send(requestUrl(target.endpoint, PATHS[target.format].models), {
    method: 'GET',
    headers: requestHeaders(target.apiKey),
  });
  await failUnlessOk(response);

  const body = await readJson(response);
  const [listKey, idKey] = target.format === 'ollama' ? ['models', 'name'] : ['data', 'id'];
  const entries = member(body, listKey);
  if (!Array.isArray(entries)) return [];
  return entries
    .map((entry) => member(entry, idKey))
    .filter((id): id is string => typeof id === 'string' && id !== '');
}
