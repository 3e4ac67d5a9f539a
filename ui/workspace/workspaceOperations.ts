// The workspace's operations over its store: documents, templates, rendering reports,
// panels and settings. File operations live in documentFiles.ts; this module composes them.
import { exportPng, exportSvg } from './export';
import {
  createDefaultDocument,
  createDocument,
  languageExtension,
  languageLabel,
  templateDocumentId,
  type DiagramLanguage,
} from './documents';
import {
  createDocumentFileOperations,
  errorText,
  type AfterSaveHook,
  type DocumentFileOperations,
} from './documentFiles';
import {
  mergeSettings,
  saveSettings,
  type DesktopSettings,
  type SettingsPersistence,
} from './settings';
import { findTemplate } from './templates';
import {
  assistantOutputApplied,
  canExport,
  documentReplaced,
  errorReported,
  firstRunCompleted,
  noticeSet,
  panelClosed,
  panelToggled,
  renderRequested,
  settingsChanged,
  sidebarToggled,
  sourceEdited,
  svgReported,
  type PanelName,
  type WorkspaceStore,
} from './workspaceState';

export interface WorkspaceOperations extends DocumentFileOperations {
  newDocument(language: DiagramLanguage): Promise<void>;
  /** Resolves true when the template replaced the document. */
  loadTemplate(source: string, name: string, language: DiagramLanguage): Promise<boolean>;
  editSource(text: string): void;
  applyAssistantOutput(text: string): void;
  requestRender(): void;
  reportSvg(svg: string): void;
  reportError(text: string | null): void;
  exportSvg(): Promise<void>;
  exportPng(): Promise<void>;
  updateSettings(partial: Partial<DesktopSettings>): void;
  completeFirstRun(settings: DesktopSettings): void;
  togglePanel(panel: PanelName): void;
  openSettingsPanel(): void;
  closePanel(): void;
  toggleSidebar(): void;
  /** Replaces the after-save hook (the cloud hooks install theirs). */
  setAfterSaveHook(hook: AfterSaveHook): void;
}

export interface WorkspaceOperationOptions {
  persistence?: SettingsPersistence;
  exporters?: { svg: typeof exportSvg; png: typeof exportPng };
}

export function createWorkspaceOperations(
  store: WorkspaceStore,
  options: WorkspaceOperationOptions = {},
): WorkspaceOperations {
  let afterSave: AfterSaveHook = () => {};
  const files = createDocumentFileOperations(store, () => afterSave);
  const exporters = options.exporters ?? { svg: exportSvg, png: exportPng };

  // A refused storage write (quota, storage switched off) keeps the change for this run and
  // says so, rather than failing the control that made it.
  const persist = (settings: DesktopSettings) => {
    try {
      void saveSettings(settings, options.persistence);
    } catch (error) {
      store.update(noticeSet(`Could not save the settings: ${errorText(error)}`));
    }
  };

  const exportSnapshot = () => {
    const state = store.getState();
    return { canExport: canExport(state), svg: state.lastSvg };
  };

  return {
    ...files,

    async newDocument(language) {
      if (!(await files.confirmDiscard(`create a new ${languageLabel(language)} document`))) return;
      store.update(documentReplaced(createDefaultDocument(language)));
    },

    async loadTemplate(source, name, language) {
      if (!(await files.confirmDiscard('replace it with a template'))) return false;
      const template = findTemplate(name, source, language);
      const fields = {
        name: `${name}.${languageExtension(language)}`,
        source,
        language,
        dirty: false,
      };
      const document = template
        ? createDocument(fields, templateDocumentId(template.id))
        : createDocument(fields);
      store.update(documentReplaced(document));
      return true;
    },

    editSource: (text) => store.update(sourceEdited(text)),
    applyAssistantOutput: (text) => store.update(assistantOutputApplied(text)),
    requestRender: () => store.update(renderRequested),
    reportSvg: (svg) => store.update(svgReported(svg)),
    reportError: (text) => store.update(errorReported(text)),

    async exportSvg() {
      store.update(noticeSet(await exporters.svg(exportSnapshot())));
    },
    async exportPng() {
      store.update(noticeSet(await exporters.png(exportSnapshot())));
    },

    updateSettings(partial) {
      const current = store.getState().settings;
      if (!current) return;
      const next = mergeSettings(current, partial);
      persist(next);
      store.update(settingsChanged(next));
    },

    completeFirstRun(settings) {
      persist(settings);
      store.update(firstRunCompleted(settings));
    },

    togglePanel: (panel) => store.update(panelToggled(panel)),
    openSettingsPanel: () => store.update(panelToggled('settings', false)),
    closePanel: () => store.update(panelClosed),
    toggleSidebar: () => store.update(sidebarToggled),

    setAfterSaveHook(hook) {
      afterSave = hook;
    },
  };
}
