// @vitest-environment jsdom
// The panel over a real cloud client talking to the loopback fake backend.
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeCloudBackend, startFakeCloudBackend } from '../../tests/fakes/cloudBackend';
import { MemoryHost } from '../host/memoryHost';
import { CloudClient, type CloudProject } from './cloudClient';
import { CloudPanel } from './CloudPanel';

let backend: FakeCloudBackend;
let host: MemoryHost;
let container: HTMLDivElement;
let root: Root;
let client: CloudClient;
let synced: (CloudProject | undefined)[];

beforeEach(async () => {
  localStorage.clear();
  backend = await startFakeCloudBackend();
  host = new MemoryHost().install();
  client = new CloudClient({
    config: {
      apiBaseUrl: backend.apiBaseUrl,
      authUrl: backend.authUrl,
      publishableKey: backend.publishableKey,
    },
  });
  synced = [];
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  root.render(
    <CloudPanel
      client={client}
      document={{ name: 'flow.mmd' }}
      onClose={() => {}}
      onSync={async (project) => {
        synced.push(project);
        return client.autoSync({
          id: 'document-1',
          name: 'flow.mmd',
          language: 'mermaid',
          source: 'graph TD',
        });
      }}
    />,
  );
  await vi.waitFor(() => expect(container.querySelector('aside')).not.toBeNull());
});

afterEach(async () => {
  root.unmount();
  container.remove();
  host.uninstall();
  await backend.close();
});

const $ = <T extends Element = HTMLElement>(selector: string) =>
  container.querySelector<T>(selector);
const button = (label: string) =>
  [...container.querySelectorAll('button')].find(
    (b) => b.textContent === label,
  ) as HTMLButtonElement;
const status = () => $('.cloud-message');

function typeInto(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  setter?.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

async function signIn() {
  button('Continue with GitHub').click();
  await vi.waitFor(() => expect(host.openedUrls).toHaveLength(1));
  const response = await fetch(host.openedUrls[0], { redirect: 'manual' });
  await client.handleAuthCallback(response.headers.get('location') ?? '');
  await vi.waitFor(() => expect($('.cloud-account')).not.toBeNull());
}

describe('CloudPanel', () => {
  it('signed out: the sign-in section without a status line, then the browser message as success', async () => {
    expect($('aside.side-panel.cloud-panel')?.getAttribute('aria-label')).toBe('Skyfold');
    expect($('.cloud-auth h4')?.textContent).toBe('Sign in to sync');
    expect(status()).toBeNull();
    const emailButton = button('Email me a sign-in link');
    expect(emailButton.disabled).toBe(true);
    typeInto($<HTMLInputElement>('input[type=email]') as HTMLInputElement, '   ');
    expect(emailButton.disabled).toBe(true);

    button('Continue with GitHub').click();
    await vi.waitFor(() =>
      expect(status()?.textContent).toBe(
        'Finish signing in in your browser, then return to Driftlantern.',
      ),
    );
    expect(status()?.className).toBe('cloud-message success');
    expect(status()?.getAttribute('role')).toBe('status');
  });

  it('shows a failed callback as an error and the account after a sign-in', async () => {
    await client.handleAuthCallback('driftlantern://auth/callback?code=nope').catch(() => {});
    await vi.waitFor(() => expect(status()?.className).toBe('cloud-message error'));
    await signIn();
    expect($('.cloud-email')?.textContent).toBe('ada@example.test');
    expect($('.cloud-avatar')?.getAttribute('aria-hidden')).toBe('true');
  });

  it('without projects syncs into the default project, then lists projects sorted with the default marked', async () => {
    await signIn();
    expect(container.textContent).toContain('No projects yet.');
    button('Sync current diagram').click();
    await vi.waitFor(() => expect(status()?.textContent).toBe('Synced to Skyfold.'));
    expect(synced).toEqual([undefined]);
    expect(status()?.className).toBe('cloud-message success');

    await client.createProject('b');
    await client.createProject('A');
    await vi.waitFor(() => expect(container.querySelectorAll('option')).toHaveLength(3));
    const options = [...container.querySelectorAll('option')].map((o) => o.textContent);
    expect(options).toEqual(['A', 'b', 'Ungrouped (Default)']);
    // The first project was chosen when the first one arrived and is kept.
    expect($<HTMLSelectElement>('select')?.value).toBe(
      client.projects.find((p) => p.isUngrouped)?.id,
    );
  });

  it('creates a project on Enter, selects it and empties the field; a blank name fails silently', async () => {
    await signIn();
    const field = $<HTMLInputElement>('.cloud-new-project input') as HTMLInputElement;
    expect(button('Create').disabled).toBe(true);
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    typeInto(field, '  Roadmap ');
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await vi.waitFor(() => expect(field.value).toBe(''));
    const created = client.projects.find((p) => p.title === 'Roadmap');
    expect($<HTMLSelectElement>('select')?.value).toBe(created?.id);
    expect(status()).toBeNull();

    button('Sync current diagram').click();
    await vi.waitFor(() => expect(synced).toEqual([created]));
  });

  it('signing out switches to the sign-in section at once', async () => {
    await signIn();
    button('Sign out').click();
    await vi.waitFor(() => expect($('.cloud-auth')).not.toBeNull());
    expect(client.projects).toEqual([]);
  });
});
