// The one settings record of the application, its value tables and its stored form.
// Provider API keys live in the record while the program runs but are kept in the
// credential store (keyStorage.ts), never in the stored JSON text.
import {
  API_KEY_FIELDS,
  defaultProviderKeyStore,
  type ApiKeyField,
  type ProviderKeyStore,
} from './keyStorage';
import type { PaletteName } from '../core/palettes';

export const SETTINGS_STORAGE_KEY = 'driftlantern.desktop.settings.v1';

export type AppTheme = 'system' | 'light' | 'dark';
/** The Mermaid theme names double as the palette names of the other engines. */
export type MermaidTheme = PaletteName;
export type D2ThemeId = 0 | 1 | 3 | 4 | 5 | 6 | 7 | 8 | 100 | 200 | 300;
export type D2Layout = 'dagre' | 'elk';
export type PreviewBackground = 'dark' | 'black' | 'white' | 'gray';
export type ProviderId = 'ollama' | 'openAICompatible' | 'custom' | 'localEngine';

export interface PromptTemplate {
  readonly system: string;
  readonly user: string;
}

export interface PromptTemplates {
  readonly generate: PromptTemplate;
  readonly fix: PromptTemplate;
  readonly refactor: PromptTemplate;
}

export type PromptKind = keyof PromptTemplates;

export interface DesktopSettings {
  readonly theme: AppTheme;
  readonly liveRender: boolean;
  readonly fontSize: number;
  readonly mermaidTheme: MermaidTheme;
  readonly d2ThemeId: D2ThemeId;
  readonly d2DarkThemeId: D2ThemeId;
  readonly d2Layout: D2Layout;
  readonly d2Sketch: boolean;
  readonly previewBackground: PreviewBackground;
  readonly provider: ProviderId;
  readonly ollamaEndpoint: string;
  readonly ollamaApiKey: string;
  readonly openAICompatibleEndpoint: string;
  readonly openAIApiKey: string;
  readonly customEndpoint: string;
  readonly customApiKey: string;
  readonly model: string;
  readonly temperature: number;
  readonly stream: boolean;
  readonly hasCompletedLLMSetup: boolean;
  readonly prompts: PromptTemplates;
  /** Keys this version does not know are kept as read and written back. */
  readonly [unknownKey: string]: unknown;
}

export interface ValueLabel<T> {
  readonly value: T;
  readonly label: string;
}

export const MERMAID_THEMES: readonly ValueLabel<MermaidTheme>[] = Object.freeze([
  { value: 'default', label: 'Default' },
  { value: 'dark', label: 'Dark' },
  { value: 'forest', label: 'Forest' },
  { value: 'neutral', label: 'Neutral' },
  { value: 'base', label: 'Base' },
  { value: 'ocean', label: 'Ocean' },
  { value: 'sunset', label: 'Sunset' },
  { value: 'candy', label: 'Candy' },
  { value: 'mint', label: 'Mint' },
  { value: 'midnight', label: 'Midnight' },
]);

export const D2_THEMES: readonly ValueLabel<D2ThemeId>[] = Object.freeze([
  { value: 0, label: 'Neutral default' },
  { value: 1, label: 'Neutral grey' },
  { value: 3, label: 'Flagship Terrastruct' },
  { value: 4, label: 'Cool classics' },
  { value: 5, label: 'Mixed berry blue' },
  { value: 6, label: 'Grape soda' },
  { value: 7, label: 'Aubergine' },
  { value: 8, label: 'Colorblind clear' },
  { value: 100, label: 'Dark mauve' },
  { value: 200, label: 'Dark terminal' },
  { value: 300, label: 'Terminal' },
]);

export interface PreviewBackgroundEntry extends ValueLabel<PreviewBackground> {
  readonly color: string;
}

export const PREVIEW_BACKGROUNDS: readonly PreviewBackgroundEntry[] = Object.freeze([
  { value: 'dark', label: 'Dark', color: '#0b1220' },
  { value: 'black', label: 'Black', color: '#000000' },
  { value: 'white', label: 'White', color: '#ffffff' },
  { value: 'gray', label: 'Gray', color: '#6b7280' },
]);

export interface ProviderEntry {
  readonly value: ProviderId;
  readonly label: string;
  readonly endpointKey: 'ollamaEndpoint' | 'openAICompatibleEndpoint' | 'customEndpoint' | null;
  readonly apiKeyKey: ApiKeyField | null;
}

export const PROVIDERS: readonly ProviderEntry[] = Object.freeze([
  { value: 'ollama', label: 'Ollama', endpointKey: 'ollamaEndpoint', apiKeyKey: 'ollamaApiKey' },
  {
    value: 'openAICompatible',
    label: 'LM Studio',
    endpointKey: 'openAICompatibleEndpoint',
    apiKeyKey: 'openAIApiKey',
  },
  { value: 'custom', label: 'Custom', endpointKey: 'customEndpoint', apiKeyKey: 'customApiKey' },
  { value: 'localEngine', label: 'Built-in Engine', endpointKey: null, apiKeyKey: null },
]);

const lines = (...parts: string[]) => parts.join('\n');

export const DEFAULT_PROMPTS: PromptTemplates = Object.freeze({
  generate: Object.freeze({
    system:
      'You are an expert at creating diagram source code from natural language descriptions. Respect the requested diagram language exactly. Output only valid source code, without explanations or markdown fences.',
    user: lines(
      'Diagram language: {{LANGUAGE}}',
      '',
      'Description:',
      '{{DESCRIPTION}}',
      '',
      'Output the {{LANGUAGE}} diagram code only.',
    ),
  }),
  fix: Object.freeze({
    system:
      'You are an expert diagram doctor. Repair source code so it renders successfully, preserving the requested diagram language. Output only valid source code, without explanations or markdown fences.',
    user: lines(
      'Diagram language: {{LANGUAGE}}',
      '',
      'Diagram source:',
      '{{DIAGRAM}}',
      '',
      'Render error:',
      '{{ERROR}}',
      '',
      'User intent (optional):',
      '{{INTENT}}',
      '',
      'Return the corrected {{LANGUAGE}} source code only.',
    ),
  }),
  refactor: Object.freeze({
    system:
      'You are an expert diagram refactoring assistant. Improve readability and structure while preserving semantics and the requested diagram language. Output only source code, without explanations or markdown fences.',
    user: lines(
      'Diagram language: {{LANGUAGE}}',
      '',
      'Diagram source:',
      '{{DIAGRAM}}',
      '',
      'User intent (optional):',
      '{{INTENT}}',
      '',
      'Return the refactored {{LANGUAGE}} source code only.',
    ),
  }),
});

const PROMPT_KINDS: readonly PromptKind[] = ['generate', 'fix', 'refactor'];

export const DEFAULT_SETTINGS: DesktopSettings = Object.freeze({
  theme: 'system',
  liveRender: true,
  fontSize: 14,
  mermaidTheme: 'mint',
  d2ThemeId: 4,
  d2DarkThemeId: 200,
  d2Layout: 'dagre',
  d2Sketch: false,
  previewBackground: 'white',
  provider: 'ollama',
  ollamaEndpoint: 'http://127.0.0.1:11434',
  ollamaApiKey: '',
  openAICompatibleEndpoint: 'http://127.0.0.1:8000/v1',
  openAIApiKey: '',
  customEndpoint: 'https://api.example.com/v1',
  customApiKey: '',
  model: '',
  temperature: 0.2,
  stream: true,
  hasCompletedLLMSetup: false,
  prompts: DEFAULT_PROMPTS,
});

/** A fresh record with every default; first-run setup not yet completed. */
export function defaultSettings(): DesktopSettings {
  return { ...DEFAULT_SETTINGS };
}

type JsonObject = Record<string, unknown>;

const isObject = (value: unknown): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The stored object, or null when nothing usable is stored. */
export function readStoredObject(storage: Storage): JsonObject | null {
  const text = storage.getItem(SETTINGS_STORAGE_KEY);
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

// A stored value whose JSON type differs from its default's (text for a number, null for
// a flag, ...) would break every reader of the key, so the default takes its place.
// Values of the right type are taken as they stand, even outside a value table.
function hasDefaultsType(key: keyof typeof DEFAULT_SETTINGS, value: unknown): boolean {
  const fallback = DEFAULT_SETTINGS[key];
  if (typeof fallback === 'number') return typeof value === 'number' && Number.isFinite(value);
  return typeof value === typeof fallback;
}

function promptText(stored: unknown, fallback: string): string {
  if (typeof stored !== 'string') return fallback;
  // An earlier version stored the defaults with escaped line feeds.
  if (stored === fallback.replaceAll('\n', '\\n')) return fallback;
  return stored;
}

function rebuildPrompts(stored: unknown): PromptTemplates {
  const storedPrompts = isObject(stored) ? stored : {};
  const rebuilt = {} as Record<PromptKind, PromptTemplate>;
  for (const kind of PROMPT_KINDS) {
    const template = isObject(storedPrompts[kind]) ? (storedPrompts[kind] as JsonObject) : {};
    rebuilt[kind] = {
      system: promptText(template.system, DEFAULT_PROMPTS[kind].system),
      user: promptText(template.user, DEFAULT_PROMPTS[kind].user),
    };
  }
  return rebuilt;
}

/** The record built from a stored object: defaults, overlaid by every stored key. */
export function settingsFromStored(stored: JsonObject | null): DesktopSettings {
  if (!stored) return defaultSettings();
  const result: Record<string, unknown> = { ...DEFAULT_SETTINGS };
  for (const [key, value] of Object.entries(stored)) {
    if (key === 'prompts' || key === 'hasCompletedLLMSetup') continue;
    if (key in DEFAULT_SETTINGS) {
      if (hasDefaultsType(key as keyof typeof DEFAULT_SETTINGS, value)) result[key] = value;
    } else {
      result[key] = value;
    }
  }
  // A record from before the first-run setup existed has no flag: it must not bring the
  // setup back. Anything but a stored false counts as completed.
  result.hasCompletedLLMSetup = stored.hasCompletedLLMSetup !== false;
  result.prompts = rebuildPrompts(stored.prompts);
  return result as DesktopSettings;
}

/** The JSON text of a record, without its API keys. */
export function settingsToStoredText(settings: DesktopSettings): string {
  const copy: Record<string, unknown> = { ...settings };
  for (const field of API_KEY_FIELDS) delete copy[field];
  return JSON.stringify(copy);
}

function writeStoredText(storage: Storage, settings: DesktopSettings): void {
  storage.setItem(SETTINGS_STORAGE_KEY, settingsToStoredText(settings));
}

export interface SettingsPersistence {
  storage?: Storage;
  keyStore?: ProviderKeyStore;
}

const resolve = (options: SettingsPersistence) => ({
  storage: options.storage ?? window.localStorage,
  keyStore: options.keyStore ?? defaultProviderKeyStore,
});

/**
 * Loads the record, with the API keys from the credential store. Keys that an earlier
 * version kept in the JSON text move into the store; the text is rewritten without them
 * only once every one of those writes has succeeded.
 */
export async function loadSettings(options: SettingsPersistence = {}): Promise<DesktopSettings> {
  const { storage, keyStore } = resolve(options);
  const stored = readStoredObject(storage);
  const base = settingsFromStored(stored);
  const { keys, migrated } = await keyStore.load(stored ?? {});
  const settings: DesktopSettings = { ...base, ...keys };
  // Only the JSON text is rewritten: the store already holds the moved keys, and a key
  // whose read failed must not be deleted from the store by an empty value.
  if (migrated) writeStoredText(storage, settings);
  return settings;
}

/**
 * Writes the whole record: the JSON text at once, the API keys into the credential store
 * (those calls finish later; the returned promise follows them and never rejects).
 */
export function saveSettings(
  settings: DesktopSettings,
  options: SettingsPersistence = {},
): Promise<void> {
  const { storage, keyStore } = resolve(options);
  writeStoredText(storage, settings);
  const keys = Object.fromEntries(API_KEY_FIELDS.map((field) => [field, settings[field]]));
  return keyStore.save(keys as Record<ApiKeyField, string>);
}

/** A shallow merge; `prompts` is replaced as a whole. */
export function mergeSettings(
  current: DesktopSettings,
  partial: Partial<DesktopSettings>,
): DesktopSettings {
  return { ...current, ...partial };
}

/** Merges, persists, and returns the record that becomes current. */
export function updateSettings(
  current: DesktopSettings,
  partial: Partial<DesktopSettings>,
  options: SettingsPersistence = {},
): DesktopSettings {
  const next = mergeSettings(current, partial);
  void saveSettings(next, options);
  return next;
}
