// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LibrarySidebar, type LibrarySidebarProps } from './LibrarySidebar';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let props: LibrarySidebarProps;

function render(overrides: Partial<LibrarySidebarProps> = {}) {
  props = { ...props, ...overrides };
  act(() => root.render(<LibrarySidebar {...props} />));
}

beforeEach(() => {
  container = document.createElement('div');
  root = createRoot(container);
  props = {
    activeName: 'flow.GV',
    activeDocumentId: 'document-1',
    activeLanguage: 'graphviz',
    collapsed: false,
    onToggleCollapsed: vi.fn(),
    onNew: vi.fn(),
    onSelect: vi.fn(),
  };
  render();
});

afterEach(() => act(() => root.unmount()));

const $ = (selector: string) => container.querySelector<HTMLElement>(selector);
const $$ = (selector: string) => [...container.querySelectorAll<HTMLElement>(selector)];
const selectedNames = () => $$('.diagram-row.selected .diagram-name').map((e) => e.textContent);

function search(text: string) {
  const input = $('input[aria-label="Search diagrams"]') as HTMLInputElement;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('LibrarySidebar', () => {
  it('shows the current document and the examples with counts and footer', () => {
    expect($$('.group-label').map((b) => b.textContent)).toEqual(['›▱default1', '›□Examples9']);
    expect($('#current-workspace .diagram-row')!.textContent).toBe(
      'flowGraphviz · Current document',
    );
    expect($('.sidebar-foot')!.textContent).toBe('Local workspace • 10 diagrams');
    expect(selectedNames()).toEqual(['flow']);
    expect($('.diagram-row.selected')!.getAttribute('aria-current')).toBe('page');
  });

  it('selects the template row while the document comes from that template', () => {
    render({ activeName: 'State Diagram.mmd', activeDocumentId: 'template:state' });
    expect(selectedNames()).toEqual(['State Diagram']);
    const row = $$('#example-diagrams .diagram-row').find((r) =>
      r.textContent!.startsWith('API Sequence'),
    )!;
    act(() => row.click());
    expect(props.onSelect).toHaveBeenCalledWith(
      expect.stringContaining('sequenceDiagram'),
      'API Sequence',
      'mermaid',
    );
  });

  it('keeps search and group states while collapsed, showing only the expand button', () => {
    search('zzz');
    expect($('.empty-search')!.textContent).toBe('No diagrams found');
    act(() => $('.group-label')!.click());
    expect($('.group-label')!.getAttribute('aria-expanded')).toBe('false');

    render({ collapsed: true });
    const aside = $('aside')!;
    expect(aside.className).toBe('library-sidebar is-collapsed');
    expect([...aside.children].map((c) => c.className)).toEqual(['sidebar-collapse']);
    expect($('.sidebar-collapse')!.title).toBe('Expand sidebar');
    expect($('.sidebar-collapse')!.getAttribute('aria-expanded')).toBe('false');

    render({ collapsed: false });
    expect(($('input[aria-label="Search diagrams"]') as HTMLInputElement).value).toBe('zzz');
    expect($('.group-label')!.getAttribute('aria-expanded')).toBe('false');
    expect($('.sidebar-foot')!.textContent).toBe('Local workspace • 0 matching');
  });
});
