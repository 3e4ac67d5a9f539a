// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { FIND_WIDGET_PATCH_FLAG, patchFindWidgetTabOrder } from './findWidgetTabOrder';

function makeWidgetType() {
  const calls: string[] = [];
  class Widget {
    constructor(readonly node: HTMLElement | null) {}
    getDomNode() {
      return this.node;
    }
    _hide() {
      calls.push('hide');
    }
    _reveal() {
      calls.push('reveal');
    }
  }
  return { Widget, calls };
}

function findWidgetDom(): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = `
    <input id="find">
    <textarea id="replace" tabindex="2"></textarea>
    <div id="toggle" role="checkbox" tabindex="0"></div>
    <div id="next" role="button"></div>
    <span id="label">matches</span>`;
  return root;
}

const tabAttributes = (root: HTMLElement) =>
  Object.fromEntries(
    ['find', 'replace', 'toggle', 'next', 'label'].map((id) => [
      id,
      root.querySelector(`#${id}`)!.getAttribute('tabindex'),
    ]),
  );

describe('find widget tab order', () => {
  it('hides every control from Tab and restores the first saved tab index on reveal', () => {
    const { Widget, calls } = makeWidgetType();
    patchFindWidgetTabOrder(Widget);
    const dom = findWidgetDom();
    const widget = new Widget(dom);
    const before = tabAttributes(dom);

    widget._hide();
    widget._hide(); // a second hide must not overwrite the saved originals with -1
    expect(tabAttributes(dom)).toEqual({
      find: '-1',
      replace: '-1',
      toggle: '-1',
      next: '-1',
      label: null,
    });

    widget._reveal();
    expect(tabAttributes(dom)).toEqual(before);
    expect({ ...dom.querySelector<HTMLElement>('#replace')!.dataset }).toEqual({});
    expect(calls).toEqual(['hide', 'hide', 'reveal']);
  });

  it('is applied once per widget type and does nothing while the widget has no element', () => {
    const { Widget, calls } = makeWidgetType();
    patchFindWidgetTabOrder(Widget);
    patchFindWidgetTabOrder(Widget);
    expect((Widget as unknown as Record<string, unknown>)[FIND_WIDGET_PATCH_FLAG]).toBe(true);

    const widget = new Widget(null);
    widget._hide();
    widget._reveal();
    expect(calls).toEqual(['hide', 'reveal']); // wrapped exactly once, originals still run
  });

  it('leaves elements that were never hidden alone on reveal', () => {
    const { Widget } = makeWidgetType();
    patchFindWidgetTabOrder(Widget);
    const dom = findWidgetDom();
    new Widget(dom)._reveal();
    expect(dom.querySelector('#replace')!.getAttribute('tabindex')).toBe('2');
    expect(dom.querySelector('#find')!.hasAttribute('tabindex')).toBe(false);
  });
});
