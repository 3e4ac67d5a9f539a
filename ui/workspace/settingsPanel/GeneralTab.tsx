import type { AppTheme, DesktopSettings, ProviderId } from '../settings';
import { CheckboxField, RangeField, SelectField } from './fields';
import { PROVIDER_OPTIONS } from './providerChoice';
import { ConnectionFields } from './providerFields';

const APP_THEMES: { value: AppTheme; label: string }[] = [
  { value: 'system', label: 'System' },
  { value: 'light', label: 'Light' },
  { value: 'dark', label: 'Dark' },
];

export const LOCAL_ENGINE_PROVIDER_NOTE =
  'The built-in model engine is a macOS-only feature. Use Ollama, LM Studio, or a custom compatible provider in Desktop.';

interface GeneralTabProps {
  copy: DesktopSettings;
  onChange: (partial: Partial<DesktopSettings>) => void;
  onProviderChange: (provider: ProviderId) => void;
}

export function GeneralTab({ copy, onChange, onProviderChange }: GeneralTabProps) {
  return (
    <section className="settings-section">
      <h3>Application</h3>
      <SelectField
        label="App appearance"
        value={copy.theme}
        choices={APP_THEMES}
        onChange={(theme) => onChange({ theme })}
      />
      <RangeField
        label="Font size"
        min={12}
        max={20}
        step={1}
        value={copy.fontSize}
        display={`${copy.fontSize}px`}
        onChange={(fontSize) => onChange({ fontSize })}
      />
      <CheckboxField
        label="Live render"
        checked={copy.liveRender}
        onChange={(liveRender) => onChange({ liveRender })}
      />

      <h3>AI provider</h3>
      <SelectField
        label="Provider"
        value={copy.provider}
        choices={PROVIDER_OPTIONS}
        onChange={onProviderChange}
      />
      {copy.provider === 'localEngine' ? (
        <p className="settings-note">{LOCAL_ENGINE_PROVIDER_NOTE}</p>
      ) : (
        <>
          <ConnectionFields copy={copy} onChange={onChange} />
          <RangeField
            label="Temperature"
            min={0}
            max={2}
            step={0.1}
            value={copy.temperature}
            display={copy.temperature.toFixed(1)}
            onChange={(temperature) => onChange({ temperature })}
          />
          <CheckboxField
            label="Stream responses"
            checked={copy.stream}
            onChange={(stream) => onChange({ stream })}
          />
        </>
      )}
    </section>
  );
}
