// Endpoint, API key and model controls, shared by the settings panel and first-run setup.
import type { DesktopSettings } from '../settings';
import { Field, TextField } from './fields';
import { ENDPOINT_PLACEHOLDER, providerKeys } from './providerChoice';

type Change = (partial: Partial<DesktopSettings>) => void;

/** The current provider's endpoint and key; each provider keeps its own pair. */
export function ConnectionFields({ copy, onChange }: { copy: DesktopSettings; onChange: Change }) {
  const keys = providerKeys(copy.provider);
  if (!keys) return null;
  return (
    <>
      <TextField
        label="Endpoint"
        value={copy[keys.endpoint]}
        placeholder={ENDPOINT_PLACEHOLDER}
        onChange={(value) => onChange({ [keys.endpoint]: value })}
      />
      <TextField
        label="API key"
        secret
        value={copy[keys.apiKey]}
        placeholder="Optional"
        onChange={(value) => onChange({ [keys.apiKey]: value })}
      />
    </>
  );
}

interface ModelFieldProps {
  models: readonly string[];
  model: string;
  onChange: (model: string) => void;
  /** Text of an empty first option while no model is chosen (the panel has one). */
  emptyOption?: string;
}

/** A choice among the listed models, or a text field while the list is empty. */
export function ModelField({ models, model, onChange, emptyOption }: ModelFieldProps) {
  if (models.length === 0) {
    return (
      <TextField
        label="Model"
        value={model}
        placeholder="Refresh models or enter a model ID"
        onChange={onChange}
      />
    );
  }
  // A model typed by hand that the provider did not list stays visible as chosen.
  const choices = model !== '' && !models.includes(model) ? [model, ...models] : models;
  return (
    <Field label="Model">
      <select value={model} onChange={(event) => onChange(event.target.value)}>
        {emptyOption !== undefined && model === '' && <option value="">{emptyOption}</option>}
        {choices.map((id) => (
          <option key={id} value={id}>
            {id}
          </option>
        ))}
      </select>
    </Field>
  );
}
