// Storage adapter of the auth client: every item it persists (session, PKCE verifier, ...)
// becomes one entry of the system credential store, never a page storage item.
//
// When the credential store cannot be reached, items are kept in memory for this run only:
// sign-in still works, nothing secret is written to page storage, and a stored session
// left by an earlier version stays where it is instead of being lost.
import { deleteCredential, readCredential, writeCredential } from '../host/commands';
import { errorText } from './cloudErrors';

export interface CredentialCommands {
  read(service: string, account: string): Promise<string | null>;
  write(service: string, account: string, secret: string): Promise<unknown>;
  remove(service: string, account: string): Promise<unknown>;
}

export const hostCredentialCommands: CredentialCommands = {
  read: readCredential,
  write: writeCredential,
  remove: deleteCredential,
};

function pageStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export class CredentialStorage {
  private readonly fallback = new Map<string, string>();
  /** The store's failure message while items are kept in memory; empty when the store works. */
  unavailableReason = '';

  constructor(
    private readonly service: string,
    private readonly commands: CredentialCommands = hostCredentialCommands,
    private readonly legacy: () => Storage | null = pageStorage,
    private readonly onUnavailable: (reason: string) => void = () => {},
  ) {}

  async getItem(key: string): Promise<string | null> {
    if (this.fallback.has(key)) return this.fallback.get(key) ?? null;
    let stored: string | null;
    try {
      stored = await this.commands.read(this.service, key);
    } catch (error) {
      this.markUnavailable(error);
      return this.legacy()?.getItem(key) ?? null;
    }
    if (typeof stored === 'string') {
      // A move that was cut short (the page went away between write and removal) leaves a copy.
      this.legacy()?.removeItem(key);
      return stored;
    }
    return this.moveLegacyItem(key);
  }

  async setItem(key: string, value: string): Promise<void> {
    try {
      await this.commands.write(this.service, key, value);
    } catch (error) {
      this.markUnavailable(error);
      this.fallback.set(key, value);
      return;
    }
    this.fallback.delete(key);
    this.legacy()?.removeItem(key);
  }

  async removeItem(key: string): Promise<void> {
    this.fallback.delete(key);
    this.legacy()?.removeItem(key);
    try {
      await this.commands.remove(this.service, key);
    } catch (error) {
      this.markUnavailable(error);
    }
  }

  /** An item an earlier version left in page storage moves into the store once written there. */
  private async moveLegacyItem(key: string): Promise<string | null> {
    const legacy = this.legacy();
    const value = legacy?.getItem(key) ?? null;
    if (value === null) return null;
    try {
      await this.commands.write(this.service, key, value);
      legacy?.removeItem(key);
    } catch (error) {
      this.markUnavailable(error);
    }
    return value;
  }

  private markUnavailable(error: unknown): void {
    const reason = errorText(error);
    const first = this.unavailableReason === '';
    this.unavailableReason = reason;
    if (first) this.onUnavailable(reason);
  }
}
