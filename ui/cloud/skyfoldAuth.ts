// Creates the auth client of the Skyfold backend: PKCE, persisted session kept in the
// credential store, no session detection in the page's own address.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { SESSION_STORAGE_KEY, type CloudConfig } from './config';
import type { CredentialStorage } from './credentialStorage';

export type AuthClient = SupabaseClient['auth'];

/** The part of the auth client the cloud client uses. */
export type CloudAuth = Pick<
  AuthClient,
  | 'getSession'
  | 'refreshSession'
  | 'signInWithOAuth'
  | 'signInWithOtp'
  | 'exchangeCodeForSession'
  | 'setSession'
  | 'signOut'
  | 'onAuthStateChange'
  | 'stopAutoRefresh'
>;

export function createSkyfoldAuth(config: CloudConfig, storage: CredentialStorage): CloudAuth {
  const client = createClient(config.authUrl, config.publishableKey, {
    auth: {
      flowType: 'pkce',
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: false,
      storageKey: SESSION_STORAGE_KEY,
      storage,
    },
  });
  return client.auth;
}
