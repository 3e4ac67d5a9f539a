// @vitest-environment jsdom
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../../tests/fakes/modelProvider';
import { SettingsPanel } from './SettingsPanel';
import { DEFAULT_PROMPTS, defaultSettings, type DesktopSettings } from './settings';
import {
  button,
  click,
  control,
  mount,
  setValue,
  settle,
  type Mounted,
} from './settingsPanel/domTestHelpers';

let fake: FakeProvider;
beforeAll(async () => {
  fake = await startFakeProvider();
});
afterAll(() => fake.close());

let view: Mounted;
let onSave: ReturnType<typeof vi.fn<(settings: DesktopSettings) => void>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;
let initial: DesktopSettings;

function open(settings: DesktopSettings) {
  initial = settings;
  onSave = vi.fn<(settings: DesktopSettings) => void>();
  onClose = vi.fn<() => void>();
  view = mount(<SettingsPanel settings={settings} onSave={onSave} onClose={onClose} />);
}

const panel = () => view.container;
const footerStatus = () => panel().querySelector('.settings-footer .settings-status')?.textContent;
const modelsStatus = () => panel().querySelector('.settings-inline .settings-status')?.textContent;
const tab = (name: string) => click(button(panel(), name));
const lastSaved = () => onSave.mock.calls[onSave.mock.calls.length - 1][0];

beforeEach(() => {
  fake.reset();
  open({ ...defaultSettings(), hasCompletedLLMSetup: true, ollamaEndpoint: fake.url });
});
afterEach(() => view.unmount());

describe('working copy and footer', () => {
  it('reads "Changes are not saved" until Save, stays open, and goes back on the next change', () => {
    expect(footerStatus()).toBe('Changes are not saved');
    setValue(control(panel(), 'App appearance'), 'dark');
    click(button(panel(), 'Save'));
    expect(footerStatus()).toBe('Saved');
    expect(lastSaved()).toMatchObject({ theme: 'dark', ollamaEndpoint: fake.url });
    expect(onClose).not.toHaveBeenCalled();
    click(control(panel(), 'Live render'));
    expect(footerStatus()).toBe('Changes are not saved');
    click(button(panel(), 'Save'));
    expect(lastSaved()).toMatchObject({ theme: 'dark', liveRender: false });
  });

  it('Cancel and close report closing without saving', () => {
    setValue(control(panel(), 'Font size'), '18');
    expect(panel().textContent).toContain('18px');
    click(button(panel(), 'Cancel'));
    click(panel().querySelector<HTMLButtonElement>('.settings-close')!);
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(onSave).not.toHaveBeenCalled();
  });

  it('keeps the working copy across tabs', () => {
    tab('Preview');
    setValue(control(panel(), 'D2 light theme'), '300');
    tab('General');
    tab('Preview');
    expect(control<HTMLSelectElement>(panel(), 'D2 light theme').value).toBe('300');
    click(button(panel(), 'Save'));
    expect(lastSaved().d2ThemeId).toBe(300);
  });
});

describe('providers', () => {
  it('clears the model on a provider switch and keeps each endpoint and key', () => {
    setValue(control(panel(), 'API key'), 'sk-ollama');
    tab('Models');
    setValue(control(panel(), 'Model'), 'typed-model');
    tab('General');
    setValue(control(panel(), 'Provider'), 'openAICompatible');
    expect(control<HTMLInputElement>(panel(), 'Endpoint').value).toBe('http://127.0.0.1:8000/v1');
    expect(control<HTMLInputElement>(panel(), 'API key').value).toBe('');
    setValue(control(panel(), 'Provider'), 'ollama');
    expect(control<HTMLInputElement>(panel(), 'Endpoint').value).toBe(fake.url);
    expect(control<HTMLInputElement>(panel(), 'API key').value).toBe('sk-ollama');
    tab('Models');
    expect(control<HTMLInputElement>(panel(), 'Model').value).toBe('');
  });

  it('replaces the provider fields with notes for the built-in engine', () => {
    setValue(control(panel(), 'Provider'), 'localEngine');
    expect(panel().querySelector('input[type="password"]')).toBeNull();
    expect(() => control(panel(), 'Temperature')).toThrow();
    expect(panel().querySelector('.settings-note')?.textContent).toContain('macOS-only feature');
    tab('Models');
    expect(panel().querySelector('.settings-section')?.textContent).toBe(
      'ModelsModel downloads and on-device inference are not available in this Desktop build.',
    );
  });
});

describe('Refresh models', () => {
  it.each([
    [['only-one'], '1 model found', 'only-one'],
    [['a', 'b'], '2 models found', 'a'],
  ])('lists %o, says "%s" and picks the first model', async (models, status, picked) => {
    fake.set({ ollamaModels: models });
    tab('Models');
    click(button(panel(), 'Refresh models'));
    expect(modelsStatus()).toBe('Loading models…');
    await settle(() => modelsStatus() === status);
    expect(control<HTMLSelectElement>(panel(), 'Model').value).toBe(picked);
    expect(footerStatus()).toBe('Changes are not saved');
  });

  it('keeps a chosen model and offers "Select a model" only while none is', async () => {
    tab('Models');
    setValue(control(panel(), 'Model'), 'mine');
    click(button(panel(), 'Refresh models'));
    await settle(() => modelsStatus() === '2 models found');
    const select = control<HTMLSelectElement>(panel(), 'Model');
    expect(select.value).toBe('mine');
    expect([...select.options].map((o) => o.text)).not.toContain('Select a model');
  });

  it('shows the failure, empties the list and falls back to the text field', async () => {
    tab('Models');
    click(button(panel(), 'Refresh models'));
    await settle(() => modelsStatus() === '2 models found');
    fake.set({ failure: { status: 500, body: 'boom' } });
    click(button(panel(), 'Refresh models'));
    await settle(() => modelsStatus() === 'boom');
    expect(control(panel(), 'Model')).toBeInstanceOf(HTMLInputElement);
    fake.set({ failure: null, ollamaModels: [] });
    click(button(panel(), 'Refresh models'));
    await settle(() => modelsStatus() === 'No models found');
  });

  it('drops the answer of a query started before a provider switch', async () => {
    fake.set({ listDelayMs: 150 });
    tab('Models');
    click(button(panel(), 'Refresh models'));
    tab('General');
    setValue(control(panel(), 'Provider'), 'custom');
    await settle(() => fake.requests.length === 1);
    await new Promise((resolve) => setTimeout(resolve, 300));
    tab('Models');
    expect(modelsStatus()).toBeUndefined();
    expect(control(panel(), 'Model')).toBeInstanceOf(HTMLInputElement);
    expect(control<HTMLInputElement>(panel(), 'Model').value).toBe('');
  });

  it('queries the endpoint as entered, saved or not', async () => {
    setValue(control(panel(), 'Endpoint'), ' ');
    tab('Models');
    click(button(panel(), 'Refresh models'));
    await settle(() => modelsStatus() === 'Configure a provider endpoint first.');
    expect(fake.requests).toHaveLength(0);
  });
});

describe('prompts', () => {
  it('edits a copy and resets it to the defaults only in the working copy', () => {
    tab('Prompts');
    const fixUser = panel().querySelectorAll('textarea')[3] as HTMLTextAreaElement;
    setValue(fixUser, 'my own fix prompt');
    click(button(panel(), 'Save'));
    expect(lastSaved().prompts.fix.user).toBe('my own fix prompt');
    expect(initial.prompts.fix.user).toBe(DEFAULT_PROMPTS.fix.user);
    click(button(panel(), 'Reset prompts to default'));
    expect(footerStatus()).toBe('Changes are not saved');
    expect((panel().querySelectorAll('textarea')[3] as HTMLTextAreaElement).value).toBe(
      DEFAULT_PROMPTS.fix.user,
    );
  });
});
