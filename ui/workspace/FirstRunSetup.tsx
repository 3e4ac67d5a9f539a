// The first-run view: choose a provider and a model before the workspace appears.
// Either button completes the setup with what was entered.
import { useState } from 'react';
import type { DesktopSettings, ProviderId } from './settings';
import { SelectField } from './settingsPanel/fields';
import {
  FIRST_RUN_PROVIDER_OPTIONS,
  providerDisplayName,
  withFirstModel,
  withProvider,
  workingCopy,
} from './settingsPanel/providerChoice';
import { ConnectionFields, ModelField } from './settingsPanel/providerFields';
import { useModelQuery } from './settingsPanel/useModelQuery';
import './settingsPanel/settings.css';

const MODEL_QUERY_TEXTS = { loading: 'Connecting…', none: 'No models found at this endpoint.' };

export interface FirstRunSetupProps {
  settings: DesktopSettings;
  /** Receives the edited copy with the setup marked as completed. */
  onComplete: (settings: DesktopSettings) => void;
}

export function FirstRunSetup({ settings, onComplete }: FirstRunSetupProps) {
  const [copy, setCopy] = useState(() => workingCopy(settings));
  const query = useModelQuery(MODEL_QUERY_TEXTS);

  const change = (partial: Partial<DesktopSettings>) =>
    setCopy((current) => ({ ...current, ...partial }));
  const changeProvider = (provider: ProviderId) => {
    query.clear();
    setCopy((current) => withProvider(current, provider));
  };
  const complete = () => onComplete({ ...copy, hasCompletedLLMSetup: true });
  const hasModel = copy.model.trim() !== '';

  return (
    <main className={`onboarding theme-${copy.theme}`}>
      <div className="onboarding-card">
        <div className="onboarding-mark" aria-hidden="true">
          ✦
        </div>
        <p className="onboarding-eyebrow">DRIFTLANTERN DESKTOP</p>
        <h1>Connect your AI provider</h1>
        <p className="onboarding-intro">
          Choose a locally hosted or compatible LLM service to enable Generate, Ask, and Fix. Your
          settings stay on this device.
        </p>
        <div className="onboarding-form">
          <SelectField
            label="Provider"
            value={copy.provider}
            choices={FIRST_RUN_PROVIDER_OPTIONS}
            onChange={changeProvider}
          />
          <ConnectionFields copy={copy} onChange={change} />
          <div className="onboarding-model-row">
            <ModelField
              models={query.models}
              model={copy.model}
              onChange={(model) => change({ model })}
            />
            <button
              type="button"
              className="settings-secondary"
              onClick={() =>
                query.refresh(copy, (models) =>
                  setCopy((current) => withFirstModel(current, models)),
                )
              }
            >
              Refresh models
            </button>
          </div>
          {query.status && <p className="onboarding-status">{query.status}</p>}
        </div>
        <div className="onboarding-actions">
          <button type="button" className="onboarding-skip" onClick={complete}>
            Set up later
          </button>
          <button type="button" className="settings-save" disabled={!hasModel} onClick={complete}>
            {hasModel
              ? `Continue with ${providerDisplayName(copy.provider)}`
              : 'Select a model to continue'}
          </button>
        </div>
      </div>
    </main>
  );
}
