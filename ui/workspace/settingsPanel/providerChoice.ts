// Provider choices and the bindings both settings views share.
import { DEFAULT_SETTINGS, PROVIDERS, type DesktopSettings, type ProviderId } from '../settings';

export interface ProviderOption {
  value: ProviderId;
  label: string;
}

/** The settings panel offers all four; the first-run setup the first three. */
export const PROVIDER_OPTIONS: readonly ProviderOption[] = [
  { value: 'ollama', label: 'Ollama' },
  { value: 'openAICompatible', label: 'LM Studio' },
  { value: 'custom', label: 'Custom OpenAI-compatible' },
  { value: 'localEngine', label: 'Built-in Engine' },
];

export const FIRST_RUN_PROVIDER_OPTIONS = PROVIDER_OPTIONS.slice(0, 3);

/** Every provider's endpoint field shows the Ollama default as its placeholder. */
export const ENDPOINT_PLACEHOLDER = DEFAULT_SETTINGS.ollamaEndpoint;

export type EndpointKey = 'ollamaEndpoint' | 'openAICompatibleEndpoint' | 'customEndpoint';
export type ApiKeyKey = 'ollamaApiKey' | 'openAIApiKey' | 'customApiKey';

export function providerKeys(
  provider: ProviderId,
): { endpoint: EndpointKey; apiKey: ApiKeyKey } | null {
  const entry = PROVIDERS.find((candidate) => candidate.value === provider);
  if (!entry?.endpointKey || !entry.apiKeyKey) return null;
  return { endpoint: entry.endpointKey, apiKey: entry.apiKeyKey };
}

export function providerDisplayName(provider: ProviderId): string {
  return PROVIDERS.find((entry) => entry.value === provider)?.label ?? String(provider);
}

/** Another provider: the model belongs to the old one, so it is cleared. */
export function withProvider(copy: DesktopSettings, provider: ProviderId): DesktopSettings {
  return { ...copy, provider, model: '' };
}

export function modelsFoundText(count: number): string {
  return `${count} model${count === 1 ? '' : 's'} found`;
}

/** The copy with its first listed model chosen when none was; the same copy otherwise. */
export function withFirstModel(copy: DesktopSettings, models: readonly string[]): DesktopSettings {
  return copy.model === '' && models.length > 0 ? { ...copy, model: models[0] } : copy;
}

/** A working copy that shares nothing with the record it was taken from. */
export function workingCopy(settings: DesktopSettings): DesktopSettings {
  return structuredClone(settings);
}
