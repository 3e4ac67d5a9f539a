import { describe, expect, it } from 'vitest';
import { ProviderKeyStore, type CredentialCommands } from './keyStorage';
import {
  DEFAULT_PROMPTS,
  DEFAULT_SETTINGS,
  SETTINGS_STORAGE_KEY,
  loadSettings,
  saveSettings,
  updateSettings,
  type DesktopSettings,
} from './settings';

class MapStorage implements Storage {
  private readonly items = new Map<string, string>();
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

/** Credential commands over a map; `failing` makes every call fail with the store's error. */
function credentialDouble(failing = false) {
  const entries = new Map<string, string>();
  const fail = () => Promise.reject(new Error('The name org.freedesktop.secrets was not provided'));
  const commands: CredentialCommands = {
    read: (_service, account) => (failing ? fail() : Promise.resolve(entries.get(account) ?? null)),
    write: (_service, account, secret) => {
      if (failing) return fail();
      entries.set(account, secret);
      return Promise.resolve(null);
    },
    remove: (_service, account) => {
      if (failing) return fail();
      entries.delete(account);
      return Promise.resolve(null);
    },
  };
  return { entries, commands, store: new ProviderKeyStore(commands) };
}

function storageWith(text: string | null) {
  const storage = new MapStorage();
  if (text !== null) storage.setItem(SETTINGS_STORAGE_KEY, text);
  return storage;
}

async function load(text: string | null) {
  const storage = storageWith(text);
  const settings = await loadSettings({ storage, keyStore: credentialDouble().store });
  return { settings, storage };
}

const escaped = (text: string) => text.replaceAll('\n', '\\n');

describe('loadSettings', () => {
  const cases: {
    name: string;
    stored: string | null;
    expect: (settings: DesktopSettings) => void;
  }[] = [
    {
      name: 'nothing stored: defaults, setup not completed',
      stored: null,
      expect: (s) => {
        expect(s).toEqual({ ...DEFAULT_SETTINGS, hasCompletedLLMSetup: false });
      },
    },
    {
      name: 'empty text: defaults',
      stored: '',
      expect: (s) => expect(s.hasCompletedLLMSetup).toBe(false),
    },
    {
      name: 'text that is not JSON: defaults',
      stored: '{"theme": "dark"',
      expect: (s) => expect(s).toEqual(DEFAULT_SETTINGS),
    },
    {
      name: 'JSON that is not an object: defaults',
      stored: '["dark"]',
      expect: (s) => expect(s).toEqual(DEFAULT_SETTINGS),
    },
    {
      name: 'only theme: dark, every other default, setup counts as completed',
      stored: '{"theme":"dark"}',
      expect: (s) => {
        expect(s).toEqual({ ...DEFAULT_SETTINGS, theme: 'dark', hasCompletedLLMSetup: true });
      },
    },
    {
      name: 'flag null counts as completed, flag false does not',
      stored: '{"hasCompletedLLMSetup":null,"liveRender":false}',
      expect: (s) => {
        expect(s.hasCompletedLLMSetup).toBe(true);
        expect(s.liveRender).toBe(false);
      },
    },
    {
      name: 'stored false flag shows the setup',
      stored: '{"hasCompletedLLMSetup":false}',
      expect: (s) => expect(s.hasCompletedLLMSetup).toBe(false),
    },
    {
      name: 'fix.user with escaped line feeds becomes the default text',
      stored: JSON.stringify({ prompts: { fix: { user: escaped(DEFAULT_PROMPTS.fix.user) } } }),
      expect: (s) => expect(s.prompts.fix.user).toBe(DEFAULT_PROMPTS.fix.user),
    },
    {
      name: 'empty generate.system stays empty; missing refactor and extra members',
      stored: JSON.stringify({
        prompts: { generate: { system: '', user: 'Draw {{DESCRIPTION}}' }, summarize: {} },
      }),
      expect: (s) => {
        expect(s.prompts).toEqual({
          generate: { system: '', user: 'Draw {{DESCRIPTION}}' },
          fix: DEFAULT_PROMPTS.fix,
          refactor: DEFAULT_PROMPTS.refactor,
        });
      },
    },
    {
      name: 'values of the wrong type fall back to the default; right types stand',
      stored: JSON.stringify({
        fontSize: '16',
        liveRender: 'no',
        temperature: null,
        d2ThemeId: 300,
        model: 'llama3',
        prompts: 'none',
      }),
      expect: (s) => {
        expect(s.fontSize).toBe(14);
        expect(s.liveRender).toBe(true);
        expect(s.temperature).toBe(0.2);
        expect(s.d2ThemeId).toBe(300);
        expect(s.model).toBe('llama3');
        expect(s.prompts).toEqual(DEFAULT_PROMPTS);
      },
    },
  ];

  it.each(cases)('$name', async ({ stored, expect: check }) => {
    check((await load(stored)).settings);
  });

  it('keeps an unknown key through a change and save, and leaves unreadable text in place', async () => {
    const { settings, storage } = await load('{"windowLayout":{"split":0.4},"theme":"light"}');
    expect(settings.windowLayout).toEqual({ split: 0.4 });
    updateSettings(
      settings,
      { mermaidTheme: 'ocean' },
      { storage, keyStore: credentialDouble().store },
    );
    const written = JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!);
    expect(written).toMatchObject({
      windowLayout: { split: 0.4 },
      theme: 'light',
      mermaidTheme: 'ocean',
    });

    const broken = await load('not json');
    expect(broken.storage.getItem(SETTINGS_STORAGE_KEY)).toBe('not json');
  });
});

describe('updateSettings', () => {
  it('merges shallowly and replaces prompts whole', () => {
    const storage = new MapStorage();
    const prompts = { ...DEFAULT_PROMPTS, fix: { system: 'S', user: 'U' } };
    const next = updateSettings(
      DEFAULT_SETTINGS,
      { prompts, fontSize: 18 },
      {
        storage,
        keyStore: credentialDouble().store,
      },
    );
    expect(next.prompts).toBe(prompts);
    expect(next.fontSize).toBe(18);
    expect(DEFAULT_SETTINGS.fontSize).toBe(14);
  });
});

describe('API keys', () => {
  it('moves a legacy key from the JSON text into the store and rewrites the text', async () => {
    const storage = storageWith('{"openAIApiKey":"sk-legacy","theme":"dark"}');
    const keys = credentialDouble();
    const settings = await loadSettings({ storage, keyStore: keys.store });

    expect(settings.openAIApiKey).toBe('sk-legacy');
    expect(keys.entries.get('openAIApiKey')).toBe('sk-legacy');
    const text = storage.getItem(SETTINGS_STORAGE_KEY)!;
    expect(text).not.toContain('sk-legacy');
    expect(JSON.parse(text)).toMatchObject({ theme: 'dark' });
  });

  it('keeps the text unchanged when the store fails, and never writes a key into it on save', async () => {
    const original = '{"openAIApiKey":"sk-legacy","theme":"dark"}';
    const storage = storageWith(original);
    const keys = credentialDouble(true);
    const settings = await loadSettings({ storage, keyStore: keys.store });

    expect(settings.openAIApiKey).toBe('sk-legacy');
    expect(storage.getItem(SETTINGS_STORAGE_KEY)).toBe(original);
    expect(keys.store.status).toMatchObject({ reachable: false });

    await saveSettings(
      { ...settings, customApiKey: 'sk-custom' },
      { storage, keyStore: keys.store },
    );
    const text = storage.getItem(SETTINGS_STORAGE_KEY)!;
    expect(text).not.toMatch(/sk-legacy|sk-custom|ApiKey/);
    expect(keys.store.status).toMatchObject({ reachable: false });
  });

  it('reads keys from the store, writes on save and deletes cleared ones', async () => {
    const keys = credentialDouble();
    keys.entries.set('ollamaApiKey', 'ol-key');
    keys.entries.set('customApiKey', 'cu-key');
    const storage = storageWith('{"theme":"light"}');
    const settings = await loadSettings({ storage, keyStore: keys.store });
    expect(settings).toMatchObject({
      ollamaApiKey: 'ol-key',
      customApiKey: 'cu-key',
      openAIApiKey: '',
    });

    await saveSettings(
      { ...settings, customApiKey: '', openAIApiKey: 'oa-key' },
      {
        storage,
        keyStore: keys.store,
      },
    );
    expect(Object.fromEntries(keys.entries)).toEqual({
      ollamaApiKey: 'ol-key',
      openAIApiKey: 'oa-key',
    });
  });

  it('does not delete an entry whose read failed when saving the still-empty key', async () => {
    const entries = new Map([['ollamaApiKey', 'kept']]);
    let readsFail = true;
    const removed: string[] = [];
    const store = new ProviderKeyStore({
      read: async (_s, account) => {
        if (readsFail) throw new Error('locked');
        return entries.get(account) ?? null;
      },
      write: async (_s, account, secret) => entries.set(account, secret),
      remove: async (_s, account) => removed.push(account),
    });
    const storage = storageWith('{}');
    const settings = await loadSettings({ storage, keyStore: store });
    expect(settings.ollamaApiKey).toBe('');
    readsFail = false;

    await saveSettings({ ...settings, theme: 'dark' }, { storage, keyStore: store });
    expect(removed).toEqual([]);
    expect(entries.get('ollamaApiKey')).toBe('kept');
  });
});
