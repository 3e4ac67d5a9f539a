// The assistant's three actions: generate new source, fix the current source, ask about it.
import type { DiagramLanguage } from '../core/types';
import { languageLabel } from '../workspace/documents';
import type { DesktopSettings } from '../workspace/settings';
import { requestCompletion, type ChatMessage } from './modelClient';
import { buildMessages } from './prompts';

export const NO_RENDER_ERROR = 'No render error reported.';

type ActionSettings = Parameters<typeof requestCompletion>[0] & Pick<DesktopSettings, 'prompts'>;

const SOURCE_FENCE_TAGS = /^(mermaid|plantuml|puml|graphviz|dot|d2)/i;

/** Strips one leading and one trailing code fence; everything else stays as written. */
export function cleanDiagramSource(answer: string): string {
  let text = answer.trim();
  if (text.startsWith('```')) {
    text = text.slice(3).replace(SOURCE_FENCE_TAGS, '').replace(/^\s+/, '');
  }
  if (text.endsWith('```')) {
    text = text.slice(0, -3).replace(/\s+$/, '');
  }
  return text.trim();
}

export async function generateDiagram(
  settings: ActionSettings,
  language: DiagramLanguage,
  description: string,
): Promise<string> {
  const messages = buildMessages(settings.prompts.generate, [
    ['LANGUAGE', languageLabel(language)],
    ['DESCRIPTION', description],
  ]);
  return cleanDiagramSource(await requestCompletion(settings, messages));
}

export async function fixDiagram(
  settings: ActionSettings,
  language: DiagramLanguage,
  source: string,
  renderError: string | null | undefined,
  intent: string,
): Promise<string> {
  const messages = buildMessages(settings.prompts.fix, [
    ['LANGUAGE', languageLabel(language)],
    ['DIAGRAM', source],
    ['ERROR', renderError ? renderError : NO_RENDER_ERROR],
    ['INTENT', intent],
  ]);
  return cleanDiagramSource(await requestCompletion(settings, messages));
}

/** The messages of one question; nothing of earlier questions goes with it. */
export function askMessages(
  language: DiagramLanguage,
  source: string,
  question: string,
): ChatMessage[] {
  const label = languageLabel(language);
  return [
    {
      role: 'system',
      content: `You are a concise ${label} diagram assistant. Explain the supplied diagram and answer the user's question.`,
    },
    {
      role: 'user',
      content: [`${label} source:`, source, '', 'Question:', question.trim()].join('\n'),
    },
  ];
}

export async function askAboutDiagram(
  settings: ActionSettings,
  language: DiagramLanguage,
  source: string,
  question: string,
): Promise<string> {
  return (await requestCompletion(settings, askMessages(language, source, question))).trim();
}
