// Stand-ins for components that are still being built elsewhere, with the props the
// workspace will hand the real ones. Each is replaced by changing one import.
import type { DiagramDocument, DiagramLanguage } from './documents';
import type { DesktopSettings } from './settings';

export interface SourceEditorProps {
  documentId: string;
  language: DiagramLanguage;
  value: string;
  theme: DesktopSettings['theme'];
  fontSize: number;
  onChange: (text: string) => void;
}

export function SourceEditor({ value, fontSize, onChange }: SourceEditorProps) {
  return (
    <textarea
      className="source-editor-fallback"
      aria-label="Diagram source"
      spellCheck={false}
      style={{ fontSize }}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export interface PreviewPaneProps {
  source: string;
  language: DiagramLanguage;
  settings: DesktopSettings;
  background: DesktopSettings['previewBackground'];
  renderNonce: number;
  onSvg: (svg: string) => void;
  onError: (text: string | null) => void;
}

export function PreviewPane(_props: PreviewPaneProps) {
  return <div className="preview-canvas" />;
}

export interface SettingsPanelProps {
  settings: DesktopSettings;
  onSave: (settings: DesktopSettings) => void;
  onClose: () => void;
}

export function SettingsPanel({ onClose }: SettingsPanelProps) {
  return (
    <section className="side-panel settings-panel" aria-label="Settings">
      <header className="settings-header">
        <h2>Settings</h2>
        <button type="button" aria-label="Close settings" onClick={onClose}>
          ×
        </button>
      </header>
    </section>
  );
}

export interface FirstRunSetupProps {
  settings: DesktopSettings;
  onComplete: (settings: DesktopSettings) => void;
}

export function FirstRunSetup({ settings, onComplete }: FirstRunSetupProps) {
  return (
    <main className={`onboarding theme-${settings.theme}`}>
      <button type="button" onClick={() => onComplete({ ...settings, hasCompletedLLMSetup: true })}>
        Skip for now
      </button>
    </main>
  );
}

export interface CloudPanelProps {
  document: DiagramDocument;
  onClose: () => void;
  onSync: (project: unknown) => void;
}

export function CloudPanel({ onClose }: CloudPanelProps) {
  return (
    <section className="side-panel cloud-panel" aria-label="Skyfold">
      <button type="button" aria-label="Close Skyfold" onClick={onClose}>
        ×
      </button>
    </section>
  );
}

export interface AssistantPanelProps {
  source: string;
  language: DiagramLanguage;
  error: string | null;
  settings: DesktopSettings;
  onApply: (text: string) => void;
}

export function AssistantPanel(_props: AssistantPanelProps) {
  return <aside className="ai-panel" />;
}
