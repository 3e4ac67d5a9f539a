// Page helpers for the settings panel and the first-run setup view: find controls by the
// text of their label and use them with real keystrokes and clicks.
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';

export const SETTINGS_KEY = 'driftlantern.desktop.settings.v1';

const literal = (text: string) => (text.includes("'") ? `"${text}"` : `'${text}'`);

function controlXPath(label: string): string {
  return `//label[span[contains(@class,'settings-label') and normalize-space()=${literal(label)}]]//*[self::input or self::select or self::textarea]`;
}

export function control(driver: WebDriver, label: string): Promise<WebElement> {
  return driver.findElement(By.xpath(controlXPath(label)));
}

export async function hasControl(driver: WebDriver, label: string): Promise<boolean> {
  return (await driver.findElements(By.xpath(controlXPath(label)))).length > 0;
}

export function buttonNamed(driver: WebDriver, text: string): Promise<WebElement> {
  return driver.findElement(By.xpath(`//button[normalize-space()=${literal(text)}]`));
}

export async function clickButton(driver: WebDriver, text: string): Promise<void> {
  await (await buttonNamed(driver, text)).click();
}

/** Replaces a text field's content as a user would: select all, delete, type. */
export async function typeInto(driver: WebDriver, label: string, text: string): Promise<void> {
  const input = await control(driver, label);
  await input.click();
  await input.sendKeys(Key.CONTROL, 'a');
  await input.sendKeys(Key.BACK_SPACE);
  if (text) await input.sendKeys(text);
}

export async function choose(driver: WebDriver, label: string, optionText: string): Promise<void> {
  const option = await driver.findElement(
    By.xpath(`${controlXPath(label)}/option[normalize-space()=${literal(optionText)}]`),
  );
  await option.click();
}

export async function valueOf(driver: WebDriver, label: string): Promise<string> {
  return (await (await control(driver, label)).getAttribute('value')) ?? '';
}

/** Text of the first element matching `css`, or null when there is none. */
export async function textOf(driver: WebDriver, css: string): Promise<string | null> {
  const found = await driver.findElements(By.css(css));
  return found.length > 0 ? found[0].getText() : null;
}

/** Waits until `css` shows exactly `text`; fails with what it showed last. */
export async function waitForText(
  driver: WebDriver,
  css: string,
  text: string,
  timeoutMs = 10_000,
): Promise<void> {
  let last: string | null = null;
  try {
    await driver.wait(async () => (last = await textOf(driver, css)) === text, timeoutMs);
  } catch {
    throw new Error(`${css} showed ${JSON.stringify(last)}, expected ${JSON.stringify(text)}`);
  }
}

/** The settings record as stored by the page. */
export async function storedSettings(driver: WebDriver): Promise<Record<string, unknown> | null> {
  const text = await driver.executeScript<string | null>(
    `return window.localStorage.getItem(${JSON.stringify(SETTINGS_KEY)});`,
  );
  return text ? (JSON.parse(text) as Record<string, unknown>) : null;
}
