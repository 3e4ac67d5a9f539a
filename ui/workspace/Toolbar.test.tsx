// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Toolbar, type ToolbarProps } from './Toolbar';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;

function renderToolbar(overrides: Partial<ToolbarProps> = {}) {
  const props: ToolbarProps = {
    dirty: false,
    isOpening: false,
    isSaving: false,
    activePanel: null,
    canExport: true,
    notice: null,
    mermaidTheme: 'mint',
    previewBackground: 'white',
    theme: 'system',
    onAction: vi.fn(),
    onUpdateAppearance: vi.fn(),
    ...overrides,
  };
  container = document.createElement('div');
  root = createRoot(container);
  act(() => root!.render(<Toolbar {...props} />));
  return props;
}

afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

const button = (key: string) =>
  container.querySelector<HTMLButtonElement>(`[data-action="${key}"]`)!;
const titles = (keys: string[]) => keys.map((key) => [button(key).disabled, button(key).title]);

describe('Toolbar', () => {
  it('lists thirteen icon buttons in two groups, labelled and clickable', () => {
    const props = renderToolbar();
    const groups = container.querySelectorAll('.toolbar-actions > .toolbar-group');
    expect(
      [...groups].map((g) =>
        [...g.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')),
      ),
    ).toEqual([
      [
        'Templates',
        'New Mermaid',
        'New PlantUML',
        'New Graphviz',
        'New D2',
        'Open',
        'Save',
        'Save As',
      ],
      ['Export SVG', 'Export PNG', 'Skyfold', 'Settings', 'Render'],
    ]);
    for (const b of container.querySelectorAll('button[data-action]')) {
      expect(b.getAttribute('type')).toBe('button');
      expect(b.querySelector('svg')).not.toBeNull();
      expect(b.textContent).toBe('');
    }
    act(() => button('save-as').click());
    expect(props.onAction).toHaveBeenCalledWith('save-as');
  });

  it.each([
    [{ isOpening: true }, 'Opening…'],
    [{ isSaving: true }, 'Saving…'],
  ])('disables only Open, Save and Save As while busy (%o)', (flags, title) => {
    renderToolbar(flags);
    expect(titles(['open', 'save', 'save-as'])).toEqual(Array(3).fill([true, title]));
    expect(titles(['new-d2', 'render', 'export-svg'])).toEqual([
      [false, 'New D2'],
      [false, 'Render'],
      [false, 'Export SVG'],
    ]);
  });

  it('titles the disabled export buttons and marks the open panel', () => {
    renderToolbar({
      canExport: false,
      activePanel: 'settings',
      dirty: true,
      notice: 'Could not save',
    });
    expect(titles(['export-svg', 'export-png'])).toEqual([
      [true, 'Export SVG (render the current document first)'],
      [true, 'Export PNG (render the current document first)'],
    ]);
    expect(button('settings').getAttribute('aria-pressed')).toBe('true');
    expect(button('settings').classList.contains('is-active')).toBe(true);
    expect(button('cloud').getAttribute('aria-pressed')).toBe('false');
    expect(button('render').hasAttribute('aria-pressed')).toBe(false);
    expect(container.querySelector('.file-state')?.textContent).toBe('Unsaved');
    expect(container.querySelector('[role="alert"]')?.textContent).toBe('Could not save');
  });

  it('shows neither marker nor notice for a clean document without a notice', () => {
    renderToolbar();
    expect(container.querySelector('.file-state')).toBeNull();
    expect(container.querySelector('.toolbar-notice')).toBeNull();
  });
});
