import {
  D2_THEMES,
  MERMAID_THEMES,
  PREVIEW_BACKGROUNDS,
  type D2Layout,
  type DesktopSettings,
} from '../settings';
import { CheckboxField, SelectField } from './fields';

const D2_LAYOUTS: { value: D2Layout; label: string }[] = [
  { value: 'dagre', label: 'Dagre' },
  { value: 'elk', label: 'ELK' },
];

interface PreviewTabProps {
  copy: DesktopSettings;
  onChange: (partial: Partial<DesktopSettings>) => void;
}

export function PreviewTab({ copy, onChange }: PreviewTabProps) {
  const background = PREVIEW_BACKGROUNDS.find((entry) => entry.value === copy.previewBackground);
  return (
    <section className="settings-section">
      <h3>Mermaid</h3>
      <SelectField
        label="Mermaid theme"
        value={copy.mermaidTheme}
        choices={MERMAID_THEMES}
        onChange={(mermaidTheme) => onChange({ mermaidTheme })}
      />

      <h3>D2</h3>
      <SelectField
        label="D2 light theme"
        value={copy.d2ThemeId}
        choices={D2_THEMES}
        onChange={(d2ThemeId) => onChange({ d2ThemeId })}
      />
      <SelectField
        label="D2 dark theme"
        value={copy.d2DarkThemeId}
        choices={D2_THEMES}
        onChange={(d2DarkThemeId) => onChange({ d2DarkThemeId })}
      />
      <SelectField
        label="D2 layout engine"
        value={copy.d2Layout}
        choices={D2_LAYOUTS}
        onChange={(d2Layout) => onChange({ d2Layout })}
      />
      <CheckboxField
        label="Use D2 sketch style"
        checked={copy.d2Sketch}
        onChange={(d2Sketch) => onChange({ d2Sketch })}
      />

      <h3>Background</h3>
      <SelectField
        label="Background color"
        value={copy.previewBackground}
        choices={PREVIEW_BACKGROUNDS}
        onChange={(previewBackground) => onChange({ previewBackground })}
      />
      <div
        className="background-chip"
        style={background ? { background: background.color } : undefined}
      />
      <p className="settings-note">Sets the canvas color behind the rendered diagram.</p>
    </section>
  );
}
