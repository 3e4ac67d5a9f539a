// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { CredentialStorage, type CredentialCommands } from './credentialStorage';

/** A credential store that can be switched off, as when no secret service runs. */
class SwitchableStore implements CredentialCommands {
  readonly items = new Map<string, string>();
  available = true;
  async read(_service: string, account: string) {
    this.check();
    return this.items.get(account) ?? null;
  }
  async write(_service: string, account: string, secret: string) {
    this.check();
    this.items.set(account, secret);
  }
  async remove(_service: string, account: string) {
    this.check();
    this.items.delete(account);
  }
  private check() {
    if (!this.available) throw new Error('The name org.freedesktop.secrets was not provided');
  }
}

let store: SwitchableStore;
let storage: CredentialStorage;
let warnings: string[];

beforeEach(() => {
  localStorage.clear();
  store = new SwitchableStore();
  warnings = [];
  storage = new CredentialStorage(
    'svc',
    store,
    () => localStorage,
    (r) => warnings.push(r),
  );
});

describe('CredentialStorage', () => {
  it('moves a legacy page-storage item into the store once the write succeeded', async () => {
    localStorage.setItem('k', 'legacy');
    expect(await storage.getItem('k')).toBe('legacy');
    expect(store.items.get('k')).toBe('legacy');
    expect(localStorage.getItem('k')).toBeNull();
    expect(await storage.getItem('missing')).toBeNull();
    // A copy left behind by an interrupted move goes once the store answers.
    localStorage.setItem('k', 'legacy');
    expect(await storage.getItem('k')).toBe('legacy');
    expect(localStorage.getItem('k')).toBeNull();
  });

  it('set and remove clear any page-storage copy', async () => {
    localStorage.setItem('k', 'legacy');
    await storage.setItem('k', 'new');
    expect([store.items.get('k'), localStorage.getItem('k')]).toEqual(['new', null]);
    localStorage.setItem('k', 'again');
    await storage.removeItem('k');
    expect([store.items.has('k'), localStorage.getItem('k')]).toEqual([false, null]);
  });

  it('keeps items in memory for the run when the store is unavailable, never in page storage', async () => {
    store.available = false;
    localStorage.setItem('legacy', 'old');
    expect(await storage.getItem('legacy')).toBe('old');
    // The legacy copy stays where it is: moving it failed.
    expect(localStorage.getItem('legacy')).toBe('old');

    await storage.setItem('session', 'secret');
    expect(await storage.getItem('session')).toBe('secret');
    expect(localStorage.getItem('session')).toBeNull();
    await storage.removeItem('session');
    expect(await storage.getItem('session')).toBeNull();
    expect(warnings).toEqual(['The name org.freedesktop.secrets was not provided']);
    expect(storage.unavailableReason).toMatch(/freedesktop/);
  });
});
