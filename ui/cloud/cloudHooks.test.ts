import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CloudDocument, CloudProject } from './cloudClient';
import { createCloudHooks, type CloudHooksClient, type DeepLinkSource } from './cloudHooks';

/** Records what the hooks ask of the cloud client; failures are set per operation. */
class RecordingClient implements CloudHooksClient {
  isSignedIn = true;
  readonly calls: string[] = [];
  readonly synced: CloudDocument[] = [];
  fail: Partial<Record<'handleAuthCallback' | 'restore' | 'autoSync' | 'syncDocument', Error>> = {};

  async handleAuthCallback(url: string) {
    this.calls.push(`callback ${url}`);
    if (this.fail.handleAuthCallback) throw this.fail.handleAuthCallback;
  }
  async restore() {
    this.calls.push('restore');
    if (this.fail.restore) throw this.fail.restore;
  }
  moveDocumentLinks(oldId: string, newId: string) {
    this.calls.push(`move ${oldId} -> ${newId}`);
  }
  async autoSync(document: CloudDocument) {
    this.calls.push('autoSync');
    this.synced.push(document);
    if (this.fail.autoSync) throw this.fail.autoSync;
    return { id: 'd1' };
  }
  async syncDocument(document: CloudDocument, project: CloudProject) {
    this.calls.push(`syncDocument ${project.id}`);
    this.synced.push(document);
    if (this.fail.syncDocument) throw this.fail.syncDocument;
    return { id: 'd1' };
  }
}

class ScriptedLinks implements DeepLinkSource {
  handler: ((urls: string[]) => void) | null = null;
  constructor(private readonly atStart: string[] | null) {}
  async current() {
    return this.atStart;
  }
  async subscribe(handler: (urls: string[]) => void) {
    this.handler = handler;
    return () => (this.handler = null);
  }
}

const doc = (id: string, source = 'graph TD'): CloudDocument => ({
  id,
  name: 'a.mmd',
  language: 'mermaid',
  source,
});

let client: RecordingClient;
let notices: (string | null)[];
const hooksWith = (links = new ScriptedLinks(null), current = doc('file:/a.mmd')) =>
  createCloudHooks({
    client,
    setNotice: (n) => notices.push(n),
    currentDocument: () => current,
    deepLinks: links,
  });

beforeEach(() => {
  client = new RecordingClient();
  notices = [];
});
afterEach(() => vi.useRealTimers());

describe('after a save', () => {
  it('two saves 500 ms apart upload once, the last record, 900 ms after the second', async () => {
    vi.useFakeTimers();
    const hooks = hooksWith();
    hooks.afterSave('document-1', doc('file:/a.mmd', 'first'));
    await vi.advanceTimersByTimeAsync(500);
    hooks.afterSave('file:/a.mmd', doc('file:/a.mmd', 'second'));
    await vi.advanceTimersByTimeAsync(899);
    expect(client.synced).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.synced.map((d) => d.source)).toEqual(['second']);
    expect(client.calls).toEqual([
      'move document-1 -> file:/a.mmd',
      'move file:/a.mmd -> file:/a.mmd',
      'autoSync',
    ]);
  });

  it('moves links while signed out but schedules nothing', async () => {
    vi.useFakeTimers();
    client.isSignedIn = false;
    hooksWith().afterSave('template:state', doc('file:/s.mmd'));
    await vi.advanceTimersByTimeAsync(2000);
    expect(client.calls).toEqual(['move template:state -> file:/s.mmd']);
  });

  it('shows a failed upload as the notice; dispose cancels pending uploads', async () => {
    vi.useFakeTimers();
    client.fail.autoSync = new Error('Cloud request failed (502).');
    const hooks = hooksWith();
    hooks.afterSave('document-1', doc('file:/a.mmd'));
    hooks.afterSave('document-2', doc('file:/b.mmd'));
    await vi.advanceTimersByTimeAsync(900);
    expect(notices).toEqual([
      'Could not sync to Skyfold: Cloud request failed (502).',
      'Could not sync to Skyfold: Cloud request failed (502).',
    ]);
    hooks.afterSave('file:/a.mmd', doc('file:/a.mmd'));
    hooks.dispose();
    await vi.advanceTimersByTimeAsync(2000);
    expect(client.synced).toHaveLength(2);
  });
});

describe('start-up', () => {
  it('hands every deep link to the sign-in in order, restores, and reports failures', async () => {
    const links = new ScriptedLinks(['driftlantern://auth/callback?code=1', 'driftlantern://x']);
    client.fail.restore = new Error('keyring locked');
    const stop = hooksWith(links).start();
    await vi.waitFor(() => expect(client.calls).toHaveLength(3));
    expect(client.calls).toEqual([
      'restore',
      'callback driftlantern://auth/callback?code=1',
      'callback driftlantern://x',
    ]);
    expect(notices).toEqual(['Could not restore Skyfold sign-in: keyring locked']);

    client.fail.handleAuthCallback = new Error('invalid flow state');
    links.handler?.(['driftlantern://auth/callback?code=2']);
    await vi.waitFor(() =>
      expect(notices.at(-1)).toBe('Could not complete Skyfold sign-in: invalid flow state'),
    );
    stop();
    expect(links.handler).toBeNull();
  });
});

describe('syncCurrentDocument', () => {
  it('syncs into the chosen project, or the default one without a project', async () => {
    const hooks = hooksWith(undefined, doc('document-3', 'unsaved edit'));
    await hooks.syncCurrentDocument({ id: 'p1', title: 'P' });
    await hooks.syncCurrentDocument(null);
    expect(client.calls).toEqual(['syncDocument p1', 'autoSync']);
    expect(client.synced.map((d) => d.source)).toEqual(['unsaved edit', 'unsaved edit']);
    expect(notices).toEqual([null, null]);
  });

  it('reports a failure as the notice and passes it on', async () => {
    client.fail.syncDocument = new Error('Slow down');
    await expect(hooksWith().syncCurrentDocument({ id: 'p1', title: 'P' })).rejects.toThrow(
      'Slow down',
    );
    expect(notices).toEqual(['Could not sync to Skyfold: Slow down']);
  });
});
