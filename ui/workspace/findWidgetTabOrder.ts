// The editor's find widget stays in the page while hidden, so its inputs and buttons would
// still catch Tab. This takes them out of the tab order while the widget is hidden and puts
// their own tab indexes back when it is revealed.

export const FIND_WIDGET_PATCH_FLAG = '__monacoFindWidgetTabIndexPatchApplied';
/** The dataset entry that holds an element's own tabindex ("" when it had none). */
export const ORIGINAL_TAB_INDEX_ENTRY = '__monacoFindWidgetOriginalTabIndex';
export const FOCUSABLE_IN_FIND_WIDGET =
  'input, textarea, [tabindex], [role="button"], [role="checkbox"]';

function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE_IN_FIND_WIDGET));
}

export function removeFromTabOrder(root: HTMLElement): void {
  for (const element of focusables(root)) {
    if (element.dataset[ORIGINAL_TAB_INDEX_ENTRY] === undefined) {
      element.dataset[ORIGINAL_TAB_INDEX_ENTRY] = element.getAttribute('tabindex') ?? '';
    }
    element.tabIndex = -1;
  }
}

export function restoreTabOrder(root: HTMLElement): void {
  for (const element of focusables(root)) {
    const original = element.dataset[ORIGINAL_TAB_INDEX_ENTRY];
    if (original === undefined) continue;
    if (original === '') element.removeAttribute('tabindex');
    else element.tabIndex = Number(original);
    delete element.dataset[ORIGINAL_TAB_INDEX_ENTRY];
  }
}

/** The parts of the find widget's class that the patch touches. */
interface FindWidgetLike {
  _hide(...args: unknown[]): unknown;
  _reveal(...args: unknown[]): unknown;
  getDomNode?(): unknown;
  _domNode?: unknown;
}

export interface FindWidgetType {
  prototype: FindWidgetLike;
  [FIND_WIDGET_PATCH_FLAG]?: boolean;
}

function widgetElement(widget: FindWidgetLike): HTMLElement | null {
  const node = typeof widget.getDomNode === 'function' ? widget.getDomNode() : widget._domNode;
  return node instanceof HTMLElement ? node : null;
}

/** Wraps hide and reveal once per page; the original runs first, then the tab-order fix. */
export function patchFindWidgetTabOrder(widgetType: FindWidgetType): void {
  if (widgetType[FIND_WIDGET_PATCH_FLAG]) return;
  widgetType[FIND_WIDGET_PATCH_FLAG] = true;
  const { prototype } = widgetType;
  const hide = prototype._hide;
  const reveal = prototype._reveal;
  prototype._hide = function patchedHide(this: FindWidgetLike, ...args: unknown[]) {
    const result = hide.apply(this, args);
    const element = widgetElement(this);
    if (element) removeFromTabOrder(element);
    return result;
  };
  prototype._reveal = function patchedReveal(this: FindWidgetLike, ...args: unknown[]) {
    const result = reveal.apply(this, args);
    const element = widgetElement(this);
    if (element) restoreTabOrder(element);
    return result;
  };
}
