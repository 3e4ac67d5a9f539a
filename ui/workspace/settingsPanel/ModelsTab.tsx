import type { DesktopSettings } from '../settings';
import { providerDisplayName } from './providerChoice';
import { ModelField } from './providerFields';

export const LOCAL_ENGINE_MODELS_NOTE =
  'Model downloads and on-device inference are not available in this Desktop build.';

function modelsNote(copy: DesktopSettings): string {
  return `Provider: ${providerDisplayName(copy.provider)}. Refresh queries the endpoint currently entered in General; model choices are saved only when you click Save.`;
}

interface ModelsTabProps {
  copy: DesktopSettings;
  models: readonly string[];
  status: string;
  onModelChange: (model: string) => void;
  onRefresh: () => void;
}

export function ModelsTab({ copy, models, status, onModelChange, onRefresh }: ModelsTabProps) {
  return (
    <section className="settings-section">
      <h3>Models</h3>
      {copy.provider === 'localEngine' ? (
        <p className="settings-note">{LOCAL_ENGINE_MODELS_NOTE}</p>
      ) : (
        <>
          <p className="settings-note">{modelsNote(copy)}</p>
          <div className="settings-inline">
            <button type="button" className="settings-secondary" onClick={onRefresh}>
              Refresh models
            </button>
            {status && <span className="settings-status">{status}</span>}
          </div>
          <ModelField
            models={models}
            model={copy.model}
            emptyOption="Select a model"
            onChange={onModelChange}
          />
        </>
      )}
    </section>
  );
}
