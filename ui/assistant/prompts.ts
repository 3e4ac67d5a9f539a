// Turns a stored prompt template into the two messages of a model request.
import type { PromptTemplate } from '../workspace/settings';
import type { ChatMessage } from './modelClient';

export type PlaceholderName = 'LANGUAGE' | 'DESCRIPTION' | 'DIAGRAM' | 'ERROR' | 'INTENT';
export type PlaceholderValues = ReadonlyArray<readonly [PlaceholderName, string]>;

/**
 * Fills the placeholders in the given order. Each step replaces every occurrence in the text
 * as it stands at that moment, so a value that itself contains a later placeholder gets
 * filled too, while one containing an earlier placeholder keeps it as typed.
 */
export function fillTemplate(text: string, values: PlaceholderValues): string {
  let filled = text;
  for (const [name, value] of values) {
    // split/join inserts the value literally ($& and friends stay as they are).
    filled = filled.split(`{{${name}}}`).join(value);
  }
  return filled;
}

/** The system text goes out exactly as stored; only the user text is filled. */
export function buildMessages(template: PromptTemplate, values: PlaceholderValues): ChatMessage[] {
  return [
    { role: 'system', content: template.system },
    { role: 'user', content: fillTemplate(template.user, values) },
  ];
}
