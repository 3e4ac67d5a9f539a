// The Templates side panel: one card per built-in template. It holds no state; the workspace
// loads the chosen template and closes the panel when the load went through.
import { languageLabel, type DiagramLanguage } from './documents';
import { DIAGRAM_TEMPLATES } from './templates';

export interface TemplatePanelProps {
  onUse: (source: string, name: string, language: DiagramLanguage) => void;
}

export function TemplatePanel({ onUse }: TemplatePanelProps) {
  return (
    <aside className="side-panel template-panel" aria-label="Templates">
      <h2>Templates</h2>
      <div className="template-list">
        {DIAGRAM_TEMPLATES.map((template) => (
          <button
            key={template.id}
            type="button"
            className="template-card"
            onClick={() => onUse(template.source, template.name, template.language)}
          >
            <strong>{template.name}</strong>
            <span>
              {languageLabel(template.language)} · {template.category}
            </span>
          </button>
        ))}
      </div>
    </aside>
  );
}
