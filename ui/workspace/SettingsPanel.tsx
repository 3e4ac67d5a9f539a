// The floating settings panel: edits a working copy of the settings record, which only
// Save hands back; Cancel and close drop it.
import { useReducer, useState } from 'react';
import type { DesktopSettings, ProviderId } from './settings';
import { GeneralTab } from './settingsPanel/GeneralTab';
import { LicensesTab } from './settingsPanel/LicensesTab';
import { ModelsTab } from './settingsPanel/ModelsTab';
import { PreviewTab } from './settingsPanel/PreviewTab';
import { PromptsTab } from './settingsPanel/PromptsTab';
import { withFirstModel, withProvider, workingCopy } from './settingsPanel/providerChoice';
import { useModelQuery } from './settingsPanel/useModelQuery';
import './settingsPanel/settings.css';

export type SettingsTab = 'general' | 'models' | 'preview' | 'prompts' | 'licenses';

const TABS: { id: SettingsTab; label: string }[] = [
  { id: 'general', label: 'General' },
  { id: 'models', label: 'Models' },
  { id: 'preview', label: 'Preview' },
  { id: 'prompts', label: 'Prompts' },
  { id: 'licenses', label: 'Licenses' },
];

const MODEL_QUERY_TEXTS = { loading: 'Loading models…', none: 'No models found' };

export interface SettingsPanelProps {
  settings: DesktopSettings;
  /** Receives the whole working copy; the panel stays open. */
  onSave: (settings: DesktopSettings) => void;
  onClose: () => void;
}

interface Draft {
  copy: DesktopSettings;
  saved: boolean;
}

type DraftAction =
  { type: 'edit'; edit: (copy: DesktopSettings) => DesktopSettings } | { type: 'saved' };

function draftReducer(draft: Draft, action: DraftAction): Draft {
  if (action.type === 'saved') return { ...draft, saved: true };
  const copy = action.edit(draft.copy);
  return copy === draft.copy ? draft : { copy, saved: false };
}

export function SettingsPanel({ settings, onSave, onClose }: SettingsPanelProps) {
  const [draft, dispatch] = useReducer(draftReducer, settings, (initial) => ({
    copy: workingCopy(initial),
    saved: false,
  }));
  const [tab, setTab] = useState<SettingsTab>('general');
  const query = useModelQuery(MODEL_QUERY_TEXTS);
  const { copy } = draft;

  const change = (partial: Partial<DesktopSettings>) =>
    dispatch({ type: 'edit', edit: (current) => ({ ...current, ...partial }) });
  const changeProvider = (provider: ProviderId) => {
    query.clear();
    dispatch({ type: 'edit', edit: (current) => withProvider(current, provider) });
  };
  const refreshModels = () =>
    query.refresh(copy, (models) =>
      dispatch({ type: 'edit', edit: (current) => withFirstModel(current, models) }),
    );
  const save = () => {
    onSave(copy);
    dispatch({ type: 'saved' });
  };

  return (
    <aside className="side-panel settings-panel" aria-label="Settings">
      <header className="settings-header">
        <h2>Settings</h2>
        <button
          type="button"
          className="settings-close"
          aria-label="Close settings"
          title="Close settings"
          onClick={onClose}
        >
          ×
        </button>
      </header>
      <nav className="settings-tabs" aria-label="Settings sections">
        {TABS.map(({ id, label }) => (
          <button
            key={id}
            type="button"
            className={id === tab ? 'active' : undefined}
            aria-pressed={id === tab}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </nav>
      <div className="settings-content">
        {tab === 'general' && (
          <GeneralTab copy={copy} onChange={change} onProviderChange={changeProvider} />
        )}
        {tab === 'models' && (
          <ModelsTab
            copy={copy}
            models={query.models}
            status={query.status}
            onModelChange={(model) => change({ model })}
            onRefresh={refreshModels}
          />
        )}
        {tab === 'preview' && <PreviewTab copy={copy} onChange={change} />}
        {tab === 'prompts' && <PromptsTab prompts={copy.prompts} onChange={change} />}
        {tab === 'licenses' && <LicensesTab />}
      </div>
      <footer className="settings-footer">
        <span className="settings-status">{draft.saved ? 'Saved' : 'Changes are not saved'}</span>
        <button type="button" className="settings-secondary" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="settings-save" onClick={save}>
          Save
        </button>
      </footer>
    </aside>
  );
}
