// The workspace's state and every change to it, as plain functions over immutable records.
// A tiny store holds the current state so asynchronous operations (dialogs, host calls)
// can read what is current when they resume, not what was current when they started.
import { createDefaultDocument, type DiagramDocument } from './documents';
import type { DesktopSettings } from './settings';

export type PanelName = 'templates' | 'settings' | 'cloud';

export interface WorkspaceState {
  readonly document: DiagramDocument;
  /** Null until the stored settings have been loaded. */
  readonly settings: DesktopSettings | null;
  readonly showFirstRun: boolean;
  readonly activePanel: PanelName | null;
  readonly collapsed: boolean;
  readonly isOpening: boolean;
  readonly isSaving: boolean;
  readonly renderNonce: number;
  readonly renderSource: string;
  readonly lastSvg: string;
  readonly renderError: string | null;
  readonly notice: string | null;
}

export function initialWorkspaceState(): WorkspaceState {
  const document = createDefaultDocument();
  return {
    document,
    settings: null,
    showFirstRun: false,
    activePanel: null,
    collapsed: false,
    isOpening: false,
    isSaving: false,
    renderNonce: 0,
    renderSource: document.source,
    lastSvg: '',
    renderError: null,
    notice: null,
  };
}

/** Export is offered only for a successful render of exactly the current source. */
export const canExport = (state: WorkspaceState): boolean =>
  state.lastSvg !== '' &&
  state.renderError === null &&
  state.renderSource === state.document.source;

type Change = (state: WorkspaceState) => WorkspaceState;

export const settingsLoaded =
  (settings: DesktopSettings): Change =>
  (state) => ({ ...state, settings, showFirstRun: !settings.hasCompletedLLMSetup });

export const firstRunCompleted =
  (settings: DesktopSettings): Change =>
  (state) => ({ ...state, settings, showFirstRun: false });

export const settingsChanged =
  (settings: DesktopSettings): Change =>
  (state) => ({ ...state, settings });

// The nonce also advances so a replacement whose source equals the last rendered one
// still gets a fresh render report (and with it export) instead of a silent preview.
export const documentReplaced =
  (document: DiagramDocument): Change =>
  (state) => ({
    ...state,
    document,
    renderSource: document.source,
    renderNonce: state.renderNonce + 1,
    lastSvg: '',
    renderError: null,
    notice: null,
  });

export const sourceEdited =
  (text: string): Change =>
  (state) => {
    const live = state.settings?.liveRender ?? true;
    return {
      ...state,
      document: { ...state.document, source: text, dirty: true },
      lastSvg: '',
      renderSource: live ? text : state.renderSource,
    };
  };

export const assistantOutputApplied =
  (text: string): Change =>
  (state) => {
    if (text === '') return state;
    const edited = sourceEdited(text)(state);
    return { ...edited, renderSource: text, renderNonce: edited.renderNonce + 1 };
  };

export const renderRequested: Change = (state) => ({
  ...state,
  lastSvg: '',
  renderSource: state.document.source,
  renderError: null,
  renderNonce: state.renderNonce + 1,
});

export const svgReported =
  (svg: string): Change =>
  (state) => ({ ...state, lastSvg: svg, renderError: null });

export const errorReported =
  (text: string | null): Change =>
  (state) => ({
    ...state,
    renderError: text,
    lastSvg: text ? '' : state.lastSvg,
  });

export const noticeSet =
  (notice: string | null): Change =>
  (state) => ({ ...state, notice });

export const busySet =
  (flags: Partial<Pick<WorkspaceState, 'isOpening' | 'isSaving'>>): Change =>
  (state) => ({ ...state, ...flags });

/** The toolbar's buttons toggle; the menu (`toggle` false) always opens. */
export const panelToggled =
  (panel: PanelName, toggle = true): Change =>
  (state) => ({
    ...state,
    activePanel: toggle && state.activePanel === panel ? null : panel,
  });

export const panelClosed: Change = (state) => ({ ...state, activePanel: null });

export const sidebarToggled: Change = (state) => ({ ...state, collapsed: !state.collapsed });

/**
 * After a save of `snapshot` to `saved`: the current document takes the file's identity only
 * if it is still the same document, keeps its current text and stays dirty when that text
 * moved on during the save.
 */
export const documentSaved =
  (snapshot: DiagramDocument, saved: DiagramDocument): Change =>
  (state) => {
    const current = state.document;
    if (current.id !== snapshot.id) return { ...state, notice: null };
    return {
      ...state,
      document: {
        ...current,
        id: saved.id,
        path: saved.path,
        name: saved.name,
        dirty: current.source !== snapshot.source,
      },
      notice: null,
    };
  };

export interface WorkspaceStore {
  getState(): WorkspaceState;
  update(change: Change): void;
  subscribe(listener: () => void): () => void;
}

export function createWorkspaceStore(
  initial: WorkspaceState = initialWorkspaceState(),
): WorkspaceStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    update(change) {
      const next = change(state);
      if (next === state) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
