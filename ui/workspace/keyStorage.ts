// The providers' API keys in the operating system's credential store, one entry per key:
// service = the settings storage key, account = the record key, secret = the key text.
import { deleteCredential, readCredential, writeCredential } from '../host/commands';

export const API_KEY_FIELDS = ['ollamaApiKey', 'openAIApiKey', 'customApiKey'] as const;
export type ApiKeyField = (typeof API_KEY_FIELDS)[number];
export type ApiKeys = Record<ApiKeyField, string>;

// Same text as the settings storage key; kept here so this module has no import cycle.
const CREDENTIAL_SERVICE = 'driftlantern.desktop.settings.v1';

/** Whether the last credential operations reached the store; message is the store's error. */
export type KeyStoreStatus =
  { readonly reachable: true } | { readonly reachable: false; readonly message: string };

export interface KeyLoadResult {
  readonly keys: ApiKeys;
  /** True when keys came from the stored JSON text and every move into the store succeeded. */
  readonly migrated: boolean;
}

export interface CredentialCommands {
  read(service: string, account: string): Promise<string | null>;
  write(service: string, account: string, secret: string): Promise<unknown>;
  remove(service: string, account: string): Promise<unknown>;
}

const hostCredentials: CredentialCommands = {
  read: readCredential,
  write: writeCredential,
  remove: deleteCredential,
};

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class ProviderKeyStore {
  private statusValue: KeyStoreStatus = { reachable: true };
  private readonly listeners = new Set<(status: KeyStoreStatus) => void>();
  // Accounts whose entry could not be read: an empty value for one of them means
  // "unknown", not "cleared", so saving must not delete the entry.
  private readonly unread = new Set<ApiKeyField>();

  constructor(
    private readonly commands: CredentialCommands = hostCredentials,
    private readonly service: string = CREDENTIAL_SERVICE,
  ) {}

  get status(): KeyStoreStatus {
    return this.statusValue;
  }

  /** Calls the listener on every status change; returns the unsubscribe function. */
  subscribe(listener: (status: KeyStoreStatus) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Reads the keys; non-empty keys of the stored JSON object win and move into the store. */
  async load(stored: Readonly<Record<string, unknown>>): Promise<KeyLoadResult> {
    const failures: string[] = [];
    let legacyCount = 0;
    let legacyWritten = 0;
    const entries = await Promise.all(
      API_KEY_FIELDS.map(async (field): Promise<[ApiKeyField, string]> => {
        const legacy = stored[field];
        if (typeof legacy === 'string' && legacy !== '') {
          legacyCount += 1;
          try {
            await this.commands.write(this.service, field, legacy);
            legacyWritten += 1;
          } catch (error) {
            failures.push(errorText(error));
          }
          return [field, legacy];
        }
        try {
          const secret = await this.commands.read(this.service, field);
          this.unread.delete(field);
          return [field, typeof secret === 'string' ? secret : ''];
        } catch (error) {
          this.unread.add(field);
          failures.push(errorText(error));
          return [field, ''];
        }
      }),
    );
    this.report(failures);
    return {
      keys: Object.fromEntries(entries) as ApiKeys,
      migrated: legacyCount > 0 && legacyWritten === legacyCount,
    };
  }

  /** Writes non-empty keys and deletes cleared ones. Never rejects; failures set the status. */
  async save(keys: ApiKeys): Promise<void> {
    const failures: string[] = [];
    let attempted = 0;
    await Promise.all(
      API_KEY_FIELDS.map(async (field) => {
        const value = keys[field];
        if (value === '' && this.unread.has(field)) return;
        attempted += 1;
        try {
          if (value === '') await this.commands.remove(this.service, field);
          else await this.commands.write(this.service, field, value);
          this.unread.delete(field);
        } catch (error) {
          failures.push(errorText(error));
        }
      }),
    );
    // Nothing tried tells nothing about the store.
    if (attempted > 0) this.report(failures);
  }

  private report(failures: string[]): void {
    const next: KeyStoreStatus =
      failures.length === 0 ? { reachable: true } : { reachable: false, message: failures[0] };
    if (next.reachable && this.statusValue.reachable) return;
    this.statusValue = next;
    for (const listener of [...this.listeners]) listener(next);
  }
}

/** The store the workspace uses for the life of the page. */
export const defaultProviderKeyStore = new ProviderKeyStore();
