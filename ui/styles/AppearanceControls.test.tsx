// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppearanceControls, type AppearanceControlsProps } from './AppearanceControls';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let onChange: ReturnType<typeof vi.fn<AppearanceControlsProps['onChange']>>;

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  onChange = vi.fn<AppearanceControlsProps['onChange']>();
  act(() =>
    root.render(
      <AppearanceControls
        mermaidTheme="forest"
        previewBackground="gray"
        appTheme="system"
        onChange={onChange}
      />,
    ),
  );
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const trigger = (title: string) =>
  container.querySelector<HTMLButtonElement>(`.appearance-trigger[title="${title}"]`)!;
const openPopovers = () =>
  [...container.querySelectorAll('.mac-popover')].map((p) => p.getAttribute('aria-label'));
const click = (element: Element) =>
  act(() => element.dispatchEvent(new MouseEvent('click', { bubbles: true })));

describe('AppearanceControls', () => {
  it('opens one popover at a time, as a labelled list box with the current value checked', () => {
    click(trigger('Mermaid color theme'));
    expect(openPopovers()).toEqual(['Mermaid color theme']);
    expect(trigger('Mermaid color theme').className).toContain('is-open');
    expect(trigger('Mermaid color theme').getAttribute('aria-expanded')).toBe('true');

    click(trigger('Appearance'));
    expect(openPopovers()).toEqual(['Application appearance']);
    expect(trigger('Mermaid color theme').getAttribute('aria-expanded')).toBe('false');
    const popover = container.querySelector('.appearance-popover')!;
    expect(popover.getAttribute('role')).toBe('listbox');
    const options = [...popover.querySelectorAll('[role="option"]')];
    expect(options.map((o) => [o.textContent, o.getAttribute('aria-selected')])).toEqual([
      ['System✓', 'true'],
      ['Light', 'false'],
      ['Dark', 'false'],
    ]);

    click(trigger('Appearance'));
    expect(openPopovers()).toEqual([]);
  });

  it('reports just the chosen setting and closes', () => {
    click(trigger('Preview background'));
    const labels = [...container.querySelectorAll('.background-popover [role="option"]')];
    expect(labels.map((o) => o.textContent)).toEqual(['Dark', 'Black', 'White', 'Gray✓']);
    click(labels[2]!);
    expect(onChange).toHaveBeenCalledWith({ previewBackground: 'white' });
    expect(openPopovers()).toEqual([]);
  });

  it('closes without a change on Escape or a press outside, not on a press inside', () => {
    click(trigger('Mermaid color theme'));
    act(() => {
      container
        .querySelector('.theme-popover .popover-heading')!
        .dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(openPopovers()).toHaveLength(1);

    act(() => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(openPopovers()).toEqual([]);

    click(trigger('Mermaid color theme'));
    act(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(openPopovers()).toEqual([]);
    expect(onChange).not.toHaveBeenCalled();
  });
});
