// Build settings of the Skyfold connection. The defaults point nowhere on purpose: a real
// build sets VITE_SKYFOLD_* at build time, the end-to-end tests override them through the host.
import { getCloudConfigOverrides, type CloudConfigOverrides } from '../host/cloudConfig';

export interface CloudConfig {
  /** Base of every Skyfold API path, ending in "/v1" (no trailing slash). */
  apiBaseUrl: string;
  /** The auth backend project URL. */
  authUrl: string;
  /** The backend's public client key; identifies the program and grants nothing by itself. */
  publishableKey: string;
}

export const SIGN_IN_REDIRECT_URL = 'driftlantern://auth/callback';
export const AUTH_CALLBACK_PREFIX = 'driftlantern://auth/';
export const SESSION_STORAGE_KEY = 'driftlantern.skyfold.auth';
export const CREDENTIAL_SERVICE = 'driftlantern.skyfold.auth';

const env = (import.meta.env ?? {}) as Record<string, string | undefined>;

export const builtInCloudConfig: CloudConfig = {
  apiBaseUrl: env.VITE_SKYFOLD_API_URL || 'https://api.skyfold.invalid/v1',
  authUrl: env.VITE_SKYFOLD_AUTH_URL || 'https://auth.skyfold.invalid',
  publishableKey: env.VITE_SKYFOLD_AUTH_KEY || 'placeholder-publishable-key-000000000000000000',
};

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value !== '';

export function mergeCloudConfig(
  base: CloudConfig,
  overrides: CloudConfigOverrides | null | undefined,
): CloudConfig {
  return {
    apiBaseUrl: nonEmpty(overrides?.apiBaseUrl)
      ? overrides.apiBaseUrl.replace(/\/+$/, '')
      : base.apiBaseUrl,
    authUrl: nonEmpty(overrides?.authUrl) ? overrides.authUrl.replace(/\/+$/, '') : base.authUrl,
    publishableKey: nonEmpty(overrides?.publishableKey)
      ? overrides.publishableKey
      : base.publishableKey,
  };
}

/** The build settings with the host's overrides; a host without overrides leaves the defaults. */
export async function loadCloudConfig(): Promise<CloudConfig> {
  try {
    return mergeCloudConfig(builtInCloudConfig, await getCloudConfigOverrides());
  } catch {
    return builtInCloudConfig;
  }
}
