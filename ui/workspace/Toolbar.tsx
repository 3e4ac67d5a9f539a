// The toolbar: two groups of icon buttons around the appearance controls, the unsaved
// marker and the notice line. It owns no state; every button reports to the workspace.
import { ToolbarIcon, type ToolbarIconName } from '../styles/ToolbarIcon';
import { AppearanceControls } from '../styles/AppearanceControls';
import type { DesktopSettings } from './settings';
import type { PanelName } from './workspaceState';

export type ToolbarAction =
  | 'templates'
  | 'new-mermaid'
  | 'new-plantuml'
  | 'new-graphviz'
  | 'new-d2'
  | 'open'
  | 'save'
  | 'save-as'
  | 'export-svg'
  | 'export-png'
  | 'cloud'
  | 'settings'
  | 'render';

export interface ToolbarProps {
  dirty: boolean;
  isOpening: boolean;
  isSaving: boolean;
  activePanel: PanelName | null;
  canExport: boolean;
  notice: string | null;
  /** Shown quietly while the credential store cannot be reached. */
  keyStoreMessage?: string | null;
  mermaidTheme: DesktopSettings['mermaidTheme'];
  previewBackground: DesktopSettings['previewBackground'];
  theme: DesktopSettings['theme'];
  onAction: (action: ToolbarAction) => void;
  onUpdateAppearance: (partial: Partial<DesktopSettings>) => void;
}

interface ButtonSpec {
  key: ToolbarAction;
  icon: ToolbarIconName;
  label: string;
  /** Set for the buttons that toggle a side panel. */
  panel?: PanelName;
  disabledBy?: 'busy' | 'export';
}

const FIRST_GROUP: readonly ButtonSpec[] = [
  { key: 'templates', icon: 'grid', label: 'Templates', panel: 'templates' },
  { key: 'new-mermaid', icon: 'plus', label: 'New Mermaid' },
  { key: 'new-plantuml', icon: 'plantuml', label: 'New PlantUML' },
  { key: 'new-graphviz', icon: 'graphviz', label: 'New Graphviz' },
  { key: 'new-d2', icon: 'd2', label: 'New D2' },
  { key: 'open', icon: 'folderPlus', label: 'Open', disabledBy: 'busy' },
  { key: 'save', icon: 'download', label: 'Save', disabledBy: 'busy' },
  { key: 'save-as', icon: 'copy', label: 'Save As', disabledBy: 'busy' },
];

const SECOND_GROUP: readonly ButtonSpec[] = [
  { key: 'export-svg', icon: 'share', label: 'Export SVG', disabledBy: 'export' },
  { key: 'export-png', icon: 'documents', label: 'Export PNG', disabledBy: 'export' },
  { key: 'cloud', icon: 'cloud', label: 'Skyfold', panel: 'cloud' },
  { key: 'settings', icon: 'settings', label: 'Settings', panel: 'settings' },
  { key: 'render', icon: 'refresh', label: 'Render' },
];

export function Toolbar(props: ToolbarProps) {
  const busy = props.isOpening || props.isSaving;
  const busyTitle = props.isOpening ? 'Opening…' : 'Saving…';

  const renderButton = (spec: ButtonSpec) => {
    const disabled =
      (spec.disabledBy === 'busy' && busy) || (spec.disabledBy === 'export' && !props.canExport);
    const title = !disabled
      ? spec.label
      : spec.disabledBy === 'export'
        ? `${spec.label} (render the current document first)`
        : busyTitle;
    const pressed = spec.panel !== undefined ? props.activePanel === spec.panel : undefined;
    return (
      <button
        key={spec.key}
        type="button"
        className={pressed ? 'toolbar-button is-active' : 'toolbar-button'}
        data-action={spec.key}
        aria-label={spec.label}
        aria-pressed={pressed}
        title={title}
        disabled={disabled}
        onClick={() => props.onAction(spec.key)}
      >
        <ToolbarIcon name={spec.icon} />
      </button>
    );
  };

  return (
    <header className="toolbar">
      <div className="toolbar-actions">
        <div className="toolbar-group">{FIRST_GROUP.map(renderButton)}</div>
        <AppearanceControls
          mermaidTheme={props.mermaidTheme}
          previewBackground={props.previewBackground}
          appTheme={props.theme}
          onChange={props.onUpdateAppearance}
        />
        <div className="toolbar-group">{SECOND_GROUP.map(renderButton)}</div>
      </div>
      {props.dirty && (
        <div className="file-state">
          <span>Unsaved</span>
        </div>
      )}
      {props.keyStoreMessage && (
        <span className="key-store-state" role="status" title={props.keyStoreMessage}>
          Keys for this session only
        </span>
      )}
      {props.notice && (
        <p className="toolbar-notice" role="alert">
          {props.notice}
        </p>
      )}
    </header>
  );
}
