import {
  DEFAULT_PROMPTS,
  type DesktopSettings,
  type PromptKind,
  type PromptTemplate,
  type PromptTemplates,
} from '../settings';

const TEMPLATES: { kind: PromptKind; name: string }[] = [
  { kind: 'generate', name: 'Generate' },
  { kind: 'fix', name: 'Fix' },
  { kind: 'refactor', name: 'Refactor' },
];

/** Fresh copies of the three default templates. */
export function defaultPromptsCopy(): PromptTemplates {
  return structuredClone(DEFAULT_PROMPTS);
}

interface PromptsTabProps {
  prompts: PromptTemplates;
  onChange: (partial: Partial<DesktopSettings>) => void;
}

export function PromptsTab({ prompts, onChange }: PromptsTabProps) {
  const edit = (kind: PromptKind, part: keyof PromptTemplate, text: string) =>
    onChange({ prompts: { ...prompts, [kind]: { ...prompts[kind], [part]: text } } });
  return (
    <section className="settings-section settings-prompts">
      <p className="settings-note">
        These templates are sent to the configured AI provider. Use the placeholders shown in each
        prompt.
      </p>
      {TEMPLATES.map(({ kind, name }) => (
        <section key={kind} className="settings-prompt" data-template={kind}>
          <h3>{name}</h3>
          <label className="settings-field">
            <span className="settings-label">System prompt</span>
            <textarea
              value={prompts[kind].system}
              spellCheck={false}
              onChange={(event) => edit(kind, 'system', event.target.value)}
            />
          </label>
          <label className="settings-field">
            <span className="settings-label">User prompt</span>
            <textarea
              value={prompts[kind].user}
              spellCheck={false}
              onChange={(event) => edit(kind, 'user', event.target.value)}
            />
          </label>
        </section>
      ))}
      <button
        type="button"
        className="settings-secondary"
        onClick={() => onChange({ prompts: defaultPromptsCopy() })}
      >
        Reset prompts to default
      </button>
    </section>
  );
}
