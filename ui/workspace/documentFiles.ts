// Open, Save and Save As through the host's dialogs and file commands, the question that
// stands before anything replaces an unsaved document, and the page-unload guard.
import { message, openDialog, readTextFile, saveDialog, writeTextFile } from '../host';
import {
  createDocument,
  detectLanguage,
  documentNameFromPath,
  fileDocumentId,
  languageExtension,
  languageLabel,
  type DiagramDocument,
  type DiagramLanguage,
} from './documents';
import {
  busySet,
  documentReplaced,
  documentSaved,
  noticeSet,
  type WorkspaceStore,
} from './workspaceState';

export const DIAGRAM_FILE_EXTENSIONS = [
  'd2',
  'mmd',
  'mermaid',
  'puml',
  'plantuml',
  'pu',
  'uml',
  'dot',
  'gv',
  'graphviz',
  'md',
  'txt',
] as const;

export const DISCARD_BUTTON = 'Discard changes';
export const KEEP_BUTTON = 'Keep editing';

export const errorText = (error: unknown) =>
  error instanceof Error ? error.message : String(error);

/** Runs after every successful save with the id before the save and the saved record. */
export type AfterSaveHook = (previousId: string, saved: DiagramDocument) => void | Promise<void>;

export interface OpenedFile {
  readonly path: string;
  readonly text: string;
}

/** Asks for one diagram file and reads it; null when the dialog gave no single path. */
export async function openDiagramFile(): Promise<OpenedFile | null> {
  const chosen = await openDialog({
    multiple: false,
    directory: false,
    filters: [{ name: 'Diagrams', extensions: [...DIAGRAM_FILE_EXTENSIONS] }],
  });
  if (typeof chosen !== 'string' || chosen === '') return null;
  return { path: chosen, text: await readTextFile(chosen) };
}

/** Writes the source to `path`, or to a path the user picks; null when the dialog was cancelled. */
export async function saveDiagramFile(
  source: string,
  language: DiagramLanguage,
  path: string | undefined,
  saveAs: boolean,
): Promise<string | null> {
  let target = saveAs ? undefined : path;
  if (!target) {
    const extension = languageExtension(language);
    const chosen = await saveDialog({
      defaultPath: saveAs && path ? path : `diagram.${extension}`,
      filters: [{ name: languageLabel(language), extensions: [extension] }],
    });
    if (typeof chosen !== 'string' || chosen === '') return null;
    target = chosen;
  }
  await writeTextFile(target, source);
  return target;
}

export const discardQuestion = (document: DiagramDocument, action: string) =>
  `"${document.name}" has unsaved changes. Discard them and ${action}?`;

export interface DocumentFileOperations {
  /** True when the current document may be replaced (clean, or the user chose to discard). */
  confirmDiscard(action: string): Promise<boolean>;
  open(): Promise<void>;
  save(saveAs: boolean): Promise<void>;
}

export function createDocumentFileOperations(
  store: WorkspaceStore,
  afterSave: () => AfterSaveHook,
): DocumentFileOperations {
  const setNotice = (notice: string | null) => store.update(noticeSet(notice));

  async function confirmDiscard(action: string): Promise<boolean> {
    const { document } = store.getState();
    if (!document.dirty) return true;
    try {
      const chosen = await message(discardQuestion(document, action), {
        title: 'Unsaved changes',
        kind: 'warning',
        buttons: { ok: DISCARD_BUTTON, cancel: KEEP_BUTTON },
      });
      return chosen === DISCARD_BUTTON;
    } catch (error) {
      setNotice(`Could not show the unsaved-changes confirmation: ${errorText(error)}`);
      return false;
    }
  }

  const busy = () => store.getState().isOpening || store.getState().isSaving;

  async function open(): Promise<void> {
    if (busy()) return;
    if (!(await confirmDiscard('open another document'))) return;
    // The question may have taken a while; another open or save may have started meanwhile.
    if (busy()) return;
    store.update(busySet({ isOpening: true }));
    try {
      const file = await openDiagramFile();
      if (!file) return;
      const document = createDocument(
        {
          path: file.path,
          name: documentNameFromPath(file.path),
          source: file.text,
          language: detectLanguage(file.path),
          dirty: false,
        },
        fileDocumentId(file.path),
      );
      store.update(documentReplaced(document));
    } catch (error) {
      setNotice(`Could not open the document: ${errorText(error)}`);
    } finally {
      store.update(busySet({ isOpening: false }));
    }
  }

  async function save(saveAs: boolean): Promise<void> {
    if (busy()) return;
    const snapshot = store.getState().document;
    store.update(busySet({ isSaving: true }));
    try {
      const path = await saveDiagramFile(snapshot.source, snapshot.language, snapshot.path, saveAs);
      if (path === null) return;
      const saved: DiagramDocument = {
        ...snapshot,
        id: fileDocumentId(path),
        path,
        name: documentNameFromPath(path),
        dirty: false,
      };
      await afterSave()(snapshot.id, saved);
      store.update(documentSaved(snapshot, saved));
    } catch (error) {
      setNotice(`Could not save the document: ${errorText(error)}`);
    } finally {
      store.update(busySet({ isSaving: false }));
    }
  }

  return { confirmDiscard, open, save };
}

/**
 * Keeps the page from being left or reloaded without a question. The host turns WebKit's
 * before-unload confirmation into its own native question, also when the window closes.
 */
export function installUnloadGuard(target: Window = window): () => void {
  const guard = (event: BeforeUnloadEvent) => {
    event.preventDefault();
    event.returnValue = '';
  };
  target.addEventListener('beforeunload', guard);
  return () => target.removeEventListener('beforeunload', guard);
}
