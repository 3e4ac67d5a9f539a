// First start: the setup view leads from an empty profile to a chosen model, against a
// loopback model server that sends no CORS headers.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeProvider, type FakeProvider } from '../fakes/modelProvider';
import { startSession, type Session } from './harness';
import {
  SETTINGS_KEY,
  clickButton,
  storedSettings,
  textOf,
  typeInto,
  valueOf,
  waitForText,
} from './settingsViews';

let session: Session;
let fake: FakeProvider;

beforeAll(async () => {
  fake = await startFakeProvider();
  session = await startSession();
});
afterAll(async () => {
  await session?.dispose();
  await fake?.close();
});

const continueButton = '.onboarding-actions .settings-save';

describe('first-run setup', () => {
  it('shows on the first start, finds the models and completes with the first one', async () => {
    const app = await session.launch();
    const driver = app.driver;
    await app.waitFor('.onboarding');
    expect(await textOf(driver, continueButton)).toBe('Select a model to continue');
    expect(
      await app.run<boolean>(`return document.querySelector('${continueButton}').disabled;`),
    ).toBe(true);

    await typeInto(driver, 'Endpoint', `${fake.url}/`);
    await clickButton(driver, 'Refresh models');
    await waitForText(driver, '.onboarding-status', '2 models found');
    expect(await valueOf(driver, 'Model')).toBe('llama3.2:latest');
    expect(fake.requests.at(-1)).toMatchObject({ method: 'GET', path: '/api/tags' });

    await clickButton(driver, 'Continue with Ollama');
    await app.waitFor('.app');
    expect(await storedSettings(driver)).toMatchObject({
      provider: 'ollama',
      ollamaEndpoint: `${fake.url}/`,
      model: 'llama3.2:latest',
      hasCompletedLLMSetup: true,
    });
    await app.quit();

    const again = await session.launch();
    await again.waitFor('.app');
    expect(await textOf(again.driver, '.onboarding')).toBeNull();
    await again.quit();
  });

  it('"Set up later" keeps the endpoint typed, after a failed query', async () => {
    const app = await session.launch({
      localStorage: { [SETTINGS_KEY]: JSON.stringify({ hasCompletedLLMSetup: false }) },
    });
    const driver = app.driver;
    await app.waitFor('.onboarding');
    const closed = await startFakeProvider();
    await closed.close();
    await typeInto(driver, 'Endpoint', closed.url);
    await clickButton(driver, 'Refresh models');
    await driver.wait(async () => {
      const status = await textOf(driver, '.onboarding-status');
      return status !== null && status !== 'Connecting…';
    }, 10_000);
    expect(await textOf(driver, '.onboarding-status')).toMatch(
      new RegExp(`^Could not reach ${closed.url}/api/tags: .+`),
    );

    await clickButton(driver, 'Set up later');
    await app.waitFor('.app');
    expect(await storedSettings(driver)).toMatchObject({
      ollamaEndpoint: closed.url,
      model: '',
      hasCompletedLLMSetup: true,
    });
    await app.quit();
  });
});
