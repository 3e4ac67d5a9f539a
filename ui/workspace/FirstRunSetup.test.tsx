// @vitest-environment jsdom
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../../tests/fakes/modelProvider';
import { FirstRunSetup } from './FirstRunSetup';
import { defaultSettings, type DesktopSettings } from './settings';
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
let onComplete: ReturnType<typeof vi.fn<(settings: DesktopSettings) => void>>;

beforeEach(() => {
  fake.reset();
  onComplete = vi.fn<(settings: DesktopSettings) => void>();
  view = mount(<FirstRunSetup settings={defaultSettings()} onComplete={onComplete} />);
});
afterEach(() => view.unmount());

const root = () => view.container;
const mainButton = () =>
  root().querySelector<HTMLButtonElement>('.onboarding-actions .settings-save')!;
const status = () => root().querySelector('.onboarding-status')?.textContent;

describe('first-run setup', () => {
  it('offers three providers and needs a model before continuing', () => {
    const providers = control<HTMLSelectElement>(root(), 'Provider');
    expect([...providers.options].map((o) => o.text)).toEqual([
      'Ollama',
      'LM Studio',
      'Custom OpenAI-compatible',
    ]);
    expect(mainButton().textContent).toBe('Select a model to continue');
    expect(mainButton().disabled).toBe(true);
    setValue(control(root(), 'Model'), '   ');
    expect(mainButton().disabled).toBe(true);
    setValue(control(root(), 'Model'), 'typed');
    expect(mainButton().textContent).toBe('Continue with Ollama');
    setValue(providers, 'custom');
    expect(mainButton().disabled).toBe(true);
  });

  it('finds models at the endpoint as entered and completes with the first one', async () => {
    fake.set({ openAIModels: ['lm-one', 'lm-two'] });
    setValue(control(root(), 'Provider'), 'openAICompatible');
    setValue(control(root(), 'Endpoint'), `${fake.url}/v1/`);
    click(button(root(), 'Refresh models'));
    expect(status()).toBe('Connecting…');
    await settle(() => status() === '2 models found');
    expect(mainButton().textContent).toBe('Continue with LM Studio');
    click(mainButton());
    expect(onComplete).toHaveBeenCalledWith(
      expect.objectContaining({
        provider: 'openAICompatible',
        openAICompatibleEndpoint: `${fake.url}/v1/`,
        model: 'lm-one',
        hasCompletedLLMSetup: true,
      }),
    );
  });

  it('says when the endpoint has no models, and "Set up later" keeps what was typed', async () => {
    fake.set({ ollamaModels: [] });
    setValue(control(root(), 'Endpoint'), fake.url);
    click(button(root(), 'Refresh models'));
    await settle(() => status() === 'No models found at this endpoint.');
    click(button(root(), 'Set up later'));
    const completed = onComplete.mock.calls[0][0];
    expect(completed).toMatchObject({
      ollamaEndpoint: fake.url,
      model: '',
      hasCompletedLLMSetup: true,
    });
    expect(completed.prompts).toEqual(defaultSettings().prompts);
  });
});
