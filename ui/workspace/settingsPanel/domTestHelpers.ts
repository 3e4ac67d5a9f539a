// Drives React forms in jsdom the way a user does: real value setters and DOM events.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { ReactNode } from 'react';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  container: HTMLElement;
  unmount(): void;
}

export function mount(node: ReactNode): Mounted {
  const container = document.createElement('div');
  document.body.append(container);
  const root: Root = createRoot(container);
  act(() => root.render(node));
  return {
    container,
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** The control inside the label whose text is `label`. */
export function control<T extends HTMLElement>(within: HTMLElement, label: string): T {
  const labels = [...within.querySelectorAll('label')];
  const found = labels.find(
    (element) => element.querySelector('.settings-label')?.textContent === label,
  );
  const input = found?.querySelector('input, select, textarea');
  if (!input) throw new Error(`No control labelled ${label}`);
  return input as T;
}

export function button(within: HTMLElement, text: string): HTMLButtonElement {
  const found = [...within.querySelectorAll('button')].find((b) => b.textContent === text);
  if (!found) throw new Error(`No button ${text}`);
  return found;
}

export function click(element: HTMLElement): void {
  act(() => element.click());
}

/** Sets a text field, text area or select as typing or choosing would. */
export function setValue(
  element: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement,
  value: string,
): void {
  const prototype = Object.getPrototypeOf(element) as object;
  const setter = Object.getOwnPropertyDescriptor(prototype, 'value')?.set;
  act(() => {
    setter?.call(element, value);
    element.dispatchEvent(
      new Event(element instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }),
    );
  });
}

/** Lets pending fetches and their state updates land. */
export async function settle(until: () => boolean, timeoutMs = 3000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!until()) {
    if (Date.now() > deadline) throw new Error('Timed out waiting for the view to settle');
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}
