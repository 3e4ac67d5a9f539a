// @vitest-environment jsdom
// Session rules of the cloud client over a small in-memory auth double.
import type { Session } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { CloudClient } from './cloudClient';
import { cloudErrorFromResponse } from './cloudErrors';
import type { CloudAuth } from './skyfoldAuth';

const config = {
  apiBaseUrl: 'http://127.0.0.1:9/v1',
  authUrl: 'http://127.0.0.1:9',
  publishableKey: 'k',
};

function sessionExpiringIn(seconds: number, token = 'old'): Session {
  return {
    access_token: token,
    refresh_token: 'r',
    token_type: 'bearer',
    expires_in: seconds,
    expires_at: Math.floor(Date.now() / 1000) + seconds,
    user: { id: 'u', app_metadata: {}, user_metadata: {}, aud: 'authenticated', created_at: '' },
  };
}

function clientWith(
  session: Session | null,
  refreshed: Session | null = sessionExpiringIn(3600, 'new'),
) {
  const calls = { refresh: 0 };
  const auth = {
    getSession: async () => ({ data: { session }, error: null }),
    refreshSession: async () => {
      calls.refresh += 1;
      return { data: { session: refreshed, user: refreshed?.user ?? null }, error: null };
    },
    onAuthStateChange: () => ({ data: { subscription: { unsubscribe() {} } } }),
  } as unknown as CloudAuth;
  return { client: new CloudClient({ config, createAuth: () => auth }), calls };
}

describe('validToken', () => {
  it.each([
    { expiresIn: 20, token: 'new', refreshes: 1 },
    { expiresIn: 40, token: 'old', refreshes: 0 },
  ])(
    'a session expiring in $expiresIn s gives the $token token',
    async ({ expiresIn, token, refreshes }) => {
      const { client, calls } = clientWith(sessionExpiringIn(expiresIn));
      expect(await client.validToken()).toBe(token);
      expect(calls.refresh).toBe(refreshes);
    },
  );

  it('fails clearly without a session or when the refresh brings none', async () => {
    await expect(clientWith(null).client.validToken()).rejects.toThrow(
      'Sign in to access your Skyfold workspace.',
    );
    await expect(clientWith(sessionExpiringIn(5), null).client.validToken()).rejects.toThrow(
      'Your Skyfold session expired. Please sign in again.',
    );
  });
});

describe('email', () => {
  it('is the account address, or "Signed in" without one', async () => {
    const withAddress = sessionExpiringIn(3600);
    withAddress.user = { ...withAddress.user, email: 'ada@example.test' };
    const a = clientWith(withAddress).client;
    await a.validToken();
    expect(a.email).toBe('ada@example.test');
    const b = clientWith(sessionExpiringIn(3600)).client;
    await b.validToken();
    expect([b.isSignedIn, b.email]).toEqual([true, 'Signed in']);
  });
});

describe('cloud errors', () => {
  it.each([
    { body: '{"detail":"d","message":"m","title":"t","code":"C"}', message: 'd', code: 'C' },
    { body: '{"detail":"","message":"m","title":"t"}', message: 'm', code: undefined },
    { body: '{"title":"t"}', message: 't', code: undefined },
    { body: '<html>bad gateway</html>', message: 'Cloud request failed (503).', code: undefined },
    { body: '["detail"]', message: 'Cloud request failed (503).', code: undefined },
  ])('$body gives "$message"', async ({ body, message, code }) => {
    const error = await cloudErrorFromResponse(new Response(body, { status: 503 }));
    expect({ message: error.message, code: error.code, status: error.status }).toEqual({
      message,
      code,
      status: 503,
    });
  });
});
