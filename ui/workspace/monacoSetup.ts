// Loads the editor once per page: the core editor only (no language packs), its one
// background worker from our own assets, the Markdown mode id and the find-widget fix.
import type * as MonacoApi from 'monaco-editor';
import EditorWorker from 'monaco-editor/esm/vs/editor/editor.worker.js?worker';
import { patchFindWidgetTabOrder, type FindWidgetType } from './findWidgetTabOrder';

export type Monaco = typeof MonacoApi;

/** Every diagram language is edited in this mode; nothing is registered for it but its id. */
export const EDITOR_LANGUAGE_ID = 'markdown';
const EDITOR_WORKER_LABEL = 'editorWorkerService';

let loading: Promise<Monaco> | null = null;
let loaded: Monaco | null = null;

function installWorkerEnvironment(): void {
  self.MonacoEnvironment = {
    getWorker(_workerId: string, label: string) {
      if (label === EDITOR_WORKER_LABEL) return new EditorWorker({ name: label });
      // Only the editor worker ships; the Markdown mode needs no language worker.
      throw new Error(`No editor worker is available for "${label}".`);
    },
  };
}

async function initialise(): Promise<Monaco> {
  installWorkerEnvironment();
  const [monaco, findWidget] = await Promise.all([
    import('monaco-editor/esm/vs/editor/edcore.main'),
    import('monaco-editor/esm/vs/editor/contrib/find/browser/findWidget.js'),
  ]);
  patchFindWidgetTabOrder(findWidget.FindWidget as FindWidgetType);
  if (!monaco.languages.getLanguages().some((language) => language.id === EDITOR_LANGUAGE_ID)) {
    monaco.languages.register({ id: EDITOR_LANGUAGE_ID });
  }
  loaded = monaco;
  return monaco;
}

/** The editor library once it has loaded, or null while it is still initialising. */
export function loadedMonaco(): Monaco | null {
  return loaded;
}

/** Starts (or joins) the one load of the editor library; a failed load is tried again. */
export function loadMonaco(): Promise<Monaco> {
  loading ??= initialise().catch((failure: unknown) => {
    loading = null;
    throw failure;
  });
  return loading;
}
