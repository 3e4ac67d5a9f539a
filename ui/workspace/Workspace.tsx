// The root of the interface: holds the document, settings, panels and render state (through
// useWorkspace) and places every component, feeding it inputs and taking its callbacks.
import { AssistantPanel } from '../assistant/AssistantPanel';
import { LibrarySidebar } from './LibrarySidebar';
import { TemplatePanel } from './TemplatePanel';
import { CloudPanel } from '../cloud/CloudPanel';
import { useCloudHooks } from '../cloud/useCloudHooks';
import { PreviewPane } from './PreviewPane';
import { SourceEditor } from './SourceEditor';
import { FirstRunSetup } from './FirstRunSetup';
import { SettingsPanel } from './SettingsPanel';
import { languageLabel } from './documents';
import { Toolbar, type ToolbarAction } from './Toolbar';
import { useWorkspace } from './useWorkspace';
import { canExport, noticeSet } from './workspaceState';
import type { WorkspaceOperations } from './workspaceOperations';

function runToolbarAction(operations: WorkspaceOperations, action: ToolbarAction): void {
  switch (action) {
    case 'templates':
    case 'cloud':
    case 'settings':
      return operations.togglePanel(action);
    case 'new-mermaid':
      return void operations.newDocument('mermaid');
    case 'new-plantuml':
      return void operations.newDocument('plantuml');
    case 'new-graphviz':
      return void operations.newDocument('graphviz');
    case 'new-d2':
      return void operations.newDocument('d2');
    case 'open':
      return void operations.open();
    case 'save':
      return void operations.save(false);
    case 'save-as':
      return void operations.save(true);
    case 'export-svg':
      return void operations.exportSvg();
    case 'export-png':
      return void operations.exportPng();
    case 'render':
      return operations.requestRender();
  }
}

export function Workspace() {
  const { state, store, operations, keyStoreMessage } = useWorkspace();
  const cloud = useCloudHooks({
    setNotice: (notice) => store.update(noticeSet(notice)),
    currentDocument: () => store.getState().document,
    setAfterSaveHook: operations.setAfterSaveHook,
  });
  const { document, settings } = state;

  // Nothing is shown before the stored settings are loaded.
  if (!settings) return null;
  if (state.showFirstRun) {
    return <FirstRunSetup settings={settings} onComplete={operations.completeFirstRun} />;
  }

  const label = languageLabel(document.language);
  const loadFromPanel = async (...args: Parameters<WorkspaceOperations['loadTemplate']>) => {
    if (await operations.loadTemplate(...args)) operations.closePanel();
  };

  return (
    <main className={`app theme-${settings.theme}`}>
      <Toolbar
        dirty={document.dirty}
        isOpening={state.isOpening}
        isSaving={state.isSaving}
        activePanel={state.activePanel}
        canExport={canExport(state)}
        notice={state.notice}
        keyStoreMessage={keyStoreMessage}
        mermaidTheme={settings.mermaidTheme}
        previewBackground={settings.previewBackground}
        theme={settings.theme}
        onAction={(action) => runToolbarAction(operations, action)}
        onUpdateAppearance={operations.updateSettings}
      />
      <section className={state.collapsed ? 'workspace sidebar-collapsed' : 'workspace'}>
        <LibrarySidebar
          activeName={document.name}
          activeDocumentId={document.id}
          activeLanguage={document.language}
          collapsed={state.collapsed}
          onToggleCollapsed={operations.toggleSidebar}
          onNew={() => void operations.newDocument(document.language)}
          onSelect={(source, name, language) =>
            void operations.loadTemplate(source, name, language)
          }
        />
        {state.activePanel === 'templates' && (
          <TemplatePanel
            onUse={(source, name, language) => void loadFromPanel(source, name, language)}
          />
        )}
        {state.activePanel === 'settings' && (
          <SettingsPanel
            settings={settings}
            onSave={operations.updateSettings}
            onClose={operations.closePanel}
          />
        )}
        {state.activePanel === 'cloud' && (
          <CloudPanel
            document={document}
            onClose={operations.closePanel}
            onSync={cloud.syncCurrentDocument}
          />
        )}
        <div className="main-workbench">
          <div className="editor-pane panel-card">
            <div className="pane-title">
              Editor <span>{label} source</span>
            </div>
            <div className="pane-body">
              <SourceEditor
                documentId={document.id}
                language={document.language}
                value={document.source}
                theme={settings.theme}
                fontSize={settings.fontSize}
                onChange={operations.editSource}
              />
            </div>
          </div>
          <div className="preview-pane panel-card">
            <div className="pane-title">
              Preview <span>{label} renderer</span>
            </div>
            <div className="pane-body">
              <PreviewPane
                source={state.renderSource}
                language={document.language}
                settings={settings}
                background={settings.previewBackground}
                renderNonce={state.renderNonce}
                onSvg={operations.reportSvg}
                onError={operations.reportError}
              />
            </div>
          </div>
        </div>
        <AssistantPanel
          source={document.source}
          language={document.language}
          error={state.renderError}
          settings={settings}
          onApply={operations.applyAssistantOutput}
        />
      </section>
    </main>
  );
}
