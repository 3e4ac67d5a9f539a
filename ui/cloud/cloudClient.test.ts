// @vitest-environment jsdom
// The cloud client with the real auth library against the loopback fake backend.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FakeCloudBackend, startFakeCloudBackend } from '../../tests/fakes/cloudBackend';
import { MemoryHost } from '../host/memoryHost';
import { CloudClient, type CloudDocument } from './cloudClient';
import { CloudError } from './cloudErrors';
import { CREDENTIAL_SERVICE, SESSION_STORAGE_KEY } from './config';
import { DOCUMENT_LINKS_KEY } from './documentLinks';

let backend: FakeCloudBackend;
let host: MemoryHost;

beforeEach(async () => {
  localStorage.clear();
  backend = await startFakeCloudBackend();
  host = new MemoryHost().install();
});

afterEach(async () => {
  host.uninstall();
  await backend.close();
});

const newClient = () =>
  new CloudClient({
    config: {
      apiBaseUrl: backend.apiBaseUrl,
      authUrl: backend.authUrl,
      publishableKey: backend.publishableKey,
    },
  });

/** Follows the authorize address like a browser and returns the deep link it ends on. */
async function browserSignIn(authorizeUrl: string): Promise<string> {
  const response = await fetch(authorizeUrl, { redirect: 'manual' });
  const location = response.headers.get('location');
  if (!location) throw new Error(`authorize answered ${response.status}`);
  return location;
}

async function signedInClient(): Promise<CloudClient> {
  const client = newClient();
  await client.signInWithOAuth('github');
  await client.handleAuthCallback(await browserSignIn(host.openedUrls[0]));
  return client;
}

const document = (fields: Partial<CloudDocument> = {}): CloudDocument => ({
  id: 'file:/home/ada/flow.mmd',
  name: 'flow.mmd',
  language: 'mermaid',
  source: 'graph TD\n  A --> B',
  ...fields,
});

const storedSession = () =>
  host.credentials.get(`${CREDENTIAL_SERVICE}\u0000${SESSION_STORAGE_KEY}`);

describe('sign-in', () => {
  it('opens the authorize address in the browser and completes through the PKCE callback', async () => {
    const client = newClient();
    await client.signInWithOAuth('github');
    expect(client.errorMessage).toBe(
      'Finish signing in in your browser, then return to Driftlantern.',
    );
    expect(host.openedUrls).toHaveLength(1);
    const authorize = new URL(host.openedUrls[0]);
    expect(authorize.pathname).toBe('/auth/v1/authorize');
    expect(authorize.searchParams.get('redirect_to')).toBe('driftlantern://auth/callback');
    expect(authorize.searchParams.get('code_challenge_method')).toBe('s256');

    const callback = await browserSignIn(host.openedUrls[0]);
    expect(callback).toMatch(/^driftlantern:\/\/auth\/callback\?code=/);
    await client.handleAuthCallback(callback);

    expect(client.isSignedIn).toBe(true);
    expect(client.email).toBe('ada@example.test');
    expect(client.errorMessage).toBe('Signed in to Skyfold.');
    expect(client.isLoading).toBe(false);
    // The session lives in the credential store only, never in page storage.
    expect(JSON.parse(storedSession() ?? '{}').access_token).toBe(client.session?.access_token);
    expect(Object.keys(localStorage).filter((k) => k.startsWith(SESSION_STORAGE_KEY))).toEqual([]);
  });

  it('completes an e-mail link sign-in with a trimmed address', async () => {
    const client = newClient();
    await client.sendSignInLink('  grace@example.test ');
    expect(client.errorMessage).toBe('Check your email for the secure sign-in link.');
    const otp = backend.requests.find((r) => r.path.startsWith('/auth/v1/otp'));
    expect((otp?.body as { email: string }).email).toBe('grace@example.test');
    await client.handleAuthCallback(backend.emailLinks[0]);
    expect(client.email).toBe('grace@example.test');
  });

  it('reports a rejected code, and takes fragment tokens when the code fails', async () => {
    const client = newClient();
    await client.signInWithOAuth('github');
    await expect(
      client.handleAuthCallback('driftlantern://auth/callback?code=forged'),
    ).rejects.toThrow(/flow state/);
    expect(client.errorMessage).toMatch(/flow state/);
    expect(client.isLoading).toBe(false);
    expect(client.isSignedIn).toBe(false);

    const issued = backend.issueSession('frag@example.test');
    await client.handleAuthCallback(
      `driftlantern://auth/callback?code=forged#access_token=${issued.accessToken}&refresh_token=${issued.refreshToken}&token_type=bearer`,
    );
    expect(client.email).toBe('frag@example.test');
  });

  it('ignores deep links that are not sign-in callbacks', async () => {
    const client = newClient();
    let notified = 0;
    client.subscribe(() => (notified += 1));
    for (const link of ['driftlantern://open?file=x', 'driftlantern://author/x', 'https://auth/']) {
      await client.handleAuthCallback(link);
    }
    expect(notified).toBe(0);
    expect(client.errorMessage).toBe('');
    expect(backend.requests).toEqual([]);
  });

  it('shows "Signed in" for a user without an e-mail address', async () => {
    backend.providerEmail = '';
    const client = await signedInClient();
    expect(client.email).toBe('Signed in');
  });

  it('signing out ends the session and empties the projects at once', async () => {
    const client = await signedInClient();
    await client.createProject('Roadmap');
    await client.signOut();
    expect(client.isSignedIn).toBe(false);
    expect(client.projects).toEqual([]);
    expect(storedSession()).toBeUndefined();
    expect(backend.requests.some((r) => r.path.startsWith('/auth/v1/logout'))).toBe(true);
  });
});

describe('without a credential store', () => {
  it('signs in for this run only and says why', async () => {
    for (const cmd of ['read_credential', 'write_credential', 'delete_credential']) {
      host.failures.set(
        cmd,
        'The name org.freedesktop.secrets was not provided by any .service files',
      );
    }
    const client = await signedInClient();
    expect(client.email).toBe('ada@example.test');
    expect(client.storageWarning).toMatch(/org\.freedesktop\.secrets/);
    expect(Object.keys(localStorage).filter((k) => k.startsWith(SESSION_STORAGE_KEY))).toEqual([]);
    await client.signOut();
    expect(client.isSignedIn).toBe(false);
  });
});

describe('restore', () => {
  it('restores the session kept in the credential store by an earlier run', async () => {
    await signedInClient();
    const later = newClient();
    await later.restore();
    expect(later.email).toBe('ada@example.test');
  });

  it('moves a session left in page storage by an earlier version into the credential store', async () => {
    await signedInClient();
    const session = storedSession() as string;
    host.credentials.clear();
    localStorage.setItem(SESSION_STORAGE_KEY, session);

    const client = newClient();
    await client.restore();
    expect(client.email).toBe('ada@example.test');
    expect(localStorage.getItem(SESSION_STORAGE_KEY)).toBeNull();
    expect(storedSession()).toBeDefined();
  });

  it('refreshes a session that expired while the program was closed', async () => {
    backend.sessionLifetimeSeconds = 1;
    const first = await signedInClient();
    const oldToken = first.session?.access_token;
    // The earlier run has ended: its client must not refresh behind the new one's back.
    await first.dispose();
    backend.sessionLifetimeSeconds = 3600;
    const client = newClient();
    await client.restore();
    expect(client.isSignedIn).toBe(true);
    expect(client.session?.access_token).not.toBe(oldToken);
  });
});

describe('requests', () => {
  it('sends the bearer token, and a fresh idempotency key on every non-GET call', async () => {
    const client = await signedInClient();
    await client.request('me/projects', 'POST', { title: 'One' });
    await client.request('me/projects', 'POST', { title: 'Two' });
    await client.request('me/projects?limit=100');
    const [first, second, get] = backend.apiRequests().slice(-3);
    expect(first.headers.authorization).toBe(`Bearer ${client.session?.access_token}`);
    expect(first.headers['content-type']).toBe('application/json');
    expect(first.headers['idempotency-key']).not.toBe(second.headers['idempotency-key']);
    expect(get.headers['idempotency-key']).toBeUndefined();
    expect(get.headers['content-type']).toBeUndefined();
  });

  it.each([
    ['rate-limited', 'Slow down: too many requests.', 429],
    ['bad-gateway', 'Cloud request failed (502).', 502],
  ] as const)('turns a %s response into a cloud error', async (failure, message, status) => {
    const client = await signedInClient();
    backend.failNext(failure);
    const error = await client.request('me/projects?limit=100').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CloudError);
    expect(error).toMatchObject({ message, status, code: undefined });
  });

  it('names an API that cannot be reached', async () => {
    const client = new CloudClient({
      config: {
        apiBaseUrl: 'http://127.0.0.1:9/v1',
        authUrl: backend.authUrl,
        publishableKey: backend.publishableKey,
      },
    });
    await client.signInWithOAuth('github');
    // The project list after the sign-in is the first call that fails.
    const callback = await browserSignIn(host.openedUrls[0]);
    await expect(client.handleAuthCallback(callback)).rejects.toThrow(/^Could not reach Skyfold: /);
    expect(client.errorMessage).toMatch(/^Could not reach Skyfold: /);
    expect(client.isSignedIn).toBe(true);
  });

  it('refuses API calls without a session', async () => {
    await expect(newClient().request('me/projects')).rejects.toThrow(
      'Sign in to access your Skyfold workspace.',
    );
  });
});

describe('projects and synchronisation', () => {
  it('creates the default project on the first sync, then updates the same diagram', async () => {
    const client = await signedInClient();
    expect(client.projects).toEqual([]);

    const created = await client.autoSync(document());
    const project = client.projects.find((p) => p.isUngrouped);
    expect(project).toBeDefined();
    expect(backend.requests.filter((r) => r.path.includes('/rpc/'))).toHaveLength(1);
    expect(client.documentLinks()).toEqual({
      [`file:/home/ada/flow.mmd:${project?.id}`]: created?.id,
    });
    expect(client.errorMessage).toBe('Synced to Skyfold.');

    const updated = await client.autoSync(document({ source: 'graph LR\n  A --> C' }));
    expect(updated?.id).toBe(created?.id);
    const calls = backend.apiRequests().map((r) => `${r.method} ${r.path}`);
    expect(calls.slice(-1)).toEqual([`PATCH /v1/me/diagrams/${created?.id}`]);
    expect(backend.diagrams.get(created?.id ?? '')?.sourceCode).toBe('graph LR\n  A --> C');
    expect(backend.requests.filter((r) => r.path.includes('/rpc/'))).toHaveLength(1);
  });

  it('re-creates a diagram deleted on the server and relinks it; other failures keep the link', async () => {
    const client = await signedInClient();
    const first = await client.autoSync(document());
    backend.diagrams.delete(first?.id ?? '');
    const second = await client.autoSync(document());
    expect(second?.id).not.toBe(first?.id);
    expect(Object.values(client.documentLinks())).toEqual([second?.id]);

    backend.failNext('bad-gateway');
    await expect(client.autoSync(document())).rejects.toThrow('Cloud request failed (502).');
    expect(Object.values(client.documentLinks())).toEqual([second?.id]);
  });

  it('does nothing while signed out', async () => {
    expect(await newClient().autoSync(document())).toBeUndefined();
    expect(backend.requests).toEqual([]);
  });

  it('lists the first 100 projects sorted by title and adds created ones in order', async () => {
    const client = await signedInClient();
    for (const title of ['b', 'A', 'c']) await client.createProject(title);
    expect(client.projects.map((p) => p.title)).toEqual(['A', 'b', 'c']);
    await expect(client.createProject('   ')).rejects.toThrow(
      'Enter a name for the cloud project.',
    );

    const owner = backend.projects[0].ownerId;
    for (let i = 0; i < 110; i += 1) {
      backend.projects.push({ id: `p${i}`, title: `z${i}`, isUngrouped: false, ownerId: owner });
    }
    await client.loadProjects();
    expect(client.projects).toHaveLength(100);
    expect(backend.apiRequests().at(-1)?.path).toBe('/v1/me/projects?limit=100');
  });

  it('keeps links in page storage across clients and treats a broken table as empty', async () => {
    localStorage.setItem(DOCUMENT_LINKS_KEY, '{not json');
    const client = await signedInClient();
    await client.autoSync(document());
    expect(Object.keys(JSON.parse(localStorage.getItem(DOCUMENT_LINKS_KEY) ?? '{}'))).toHaveLength(
      1,
    );
  });
});
