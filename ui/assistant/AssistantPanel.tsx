// The assistant column: generate, ask and fix on three tabs sharing one input text.
// Proposals never reach the document by themselves; only Apply hands them to the workspace.
import { useEffect, useRef, useState } from 'react';
import type { DiagramLanguage } from '../core/types';
import { languageLabel } from '../workspace/documents';
import type { DesktopSettings } from '../workspace/settings';
import { askAboutDiagram, fixDiagram, generateDiagram } from './actions';
import { markdownToSafeHtml } from './markdown';

export interface AssistantPanelProps {
  source: string;
  language: DiagramLanguage;
  error: string | null;
  settings: DesktopSettings;
  onApply: (text: string) => void;
}

type AssistantTab = 'generate' | 'ask' | 'fix';
const TABS: readonly AssistantTab[] = ['generate', 'ask', 'fix'];

export interface ChatEntry {
  readonly role: 'You' | 'Driftlantern';
  readonly text: string;
}

const UNCONFIGURED_TITLE = 'Configure a model from the system Settings menu';

export function isConfigured(settings: DesktopSettings): boolean {
  return settings.provider !== 'localEngine' && settings.model.trim() !== '';
}

/** The one line under the ask tab's empty heading, most pressing first. */
export function askEmptyLine(
  requestError: string | null,
  renderError: string | null,
  configured: boolean,
): string {
  if (requestError) return requestError;
  if (renderError) return `I found a render error: ${renderError.split('\n')[0]}`;
  if (configured) return 'Uses your saved AI provider configuration.';
  return 'Choose a provider and model in Settings to use AI tools.';
}

const errorText = (failure: unknown) =>
  failure instanceof Error ? failure.message : String(failure);

export function AssistantPanel({
  source,
  language,
  error,
  settings,
  onApply,
}: AssistantPanelProps) {
  const [tab, setTab] = useState<AssistantTab>('generate');
  const [input, setInput] = useState('');
  const [proposal, setProposal] = useState('');
  const [conversation, setConversation] = useState<readonly ChatEntry[]>([]);
  const [requestError, setRequestError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const chatSpace = useRef<HTMLDivElement>(null);

  const configured = isConfigured(settings);
  const label = languageLabel(language);

  useEffect(() => {
    if (tab !== 'ask') return;
    const frame = requestAnimationFrame(() => {
      const space = chatSpace.current;
      if (space) space.scrollTop = space.scrollHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [tab, conversation, requestError]);

  // Inputs are taken at the start; edits made while the request runs do not reach it.
  async function run(action: () => Promise<void>) {
    setBusy(true);
    setRequestError(null);
    try {
      await action();
    } catch (failure) {
      setRequestError(errorText(failure));
    } finally {
      setBusy(false);
    }
  }

  const generate = () =>
    run(async () => setProposal(await generateDiagram(settings, language, input)));
  const fix = () =>
    run(async () => setProposal(await fixDiagram(settings, language, source, error, input)));
  const ask = () => {
    const question = input.trim();
    if (!question) return;
    return run(async () => {
      const answer = await askAboutDiagram(settings, language, source, question);
      setConversation((entries) => [
        ...entries,
        { role: 'You', text: question },
        { role: 'Driftlantern', text: answer },
      ]);
      setInput('');
    });
  };
  const apply = () => {
    onApply(proposal);
    setProposal('');
  };

  const inputEmpty = input.trim() === '';
  const primary = (text: string, onClick: () => void, needsInput: boolean) => (
    <button
      type="button"
      className="ai-primary"
      disabled={!configured || busy || (needsInput && inputEmpty)}
      title={configured ? text : UNCONFIGURED_TITLE}
      onClick={onClick}
    >
      {busy ? 'Working…' : text}
    </button>
  );
  const applyButton = (
    <button type="button" className="ai-apply" disabled={!proposal || busy} onClick={apply}>
      Apply
    </button>
  );
  const errorLine = requestError ? <p className="ai-request-error">{requestError}</p> : null;

  return (
    <aside className="ai-panel">
      <div className="ai-tabs" role="tablist" aria-label="AI tools">
        {TABS.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            className={tab === name ? 'active' : undefined}
            onClick={() => setTab(name)}
          >
            {name}
          </button>
        ))}
      </div>

      {tab === 'generate' && (
        <div className="ai-pane">
          <div className="ai-space">
            {proposal && (
              <pre className="proposal">
                <strong>Generated {label}</strong>
                {'\n'}
                {proposal}
              </pre>
            )}
            {errorLine}
          </div>
          <label className="ai-prompt-label" htmlFor="generate-prompt">
            Describe the diagram you want
          </label>
          <textarea
            id="generate-prompt"
            value={input}
            placeholder={`e.g. a customer sign-in flow in ${label}`}
            onChange={(event) => setInput(event.target.value)}
          />
          <div className="ai-actions">
            {primary('Generate', generate, true)}
            {applyButton}
          </div>
        </div>
      )}

      {tab === 'ask' && (
        <div className="ai-pane">
          <div className="ai-space chat-space" ref={chatSpace}>
            {conversation.length > 0 ? (
              conversation.map((entry, index) => (
                <div
                  key={index}
                  className={entry.role === 'You' ? 'chat-bubble from-user' : 'chat-bubble'}
                >
                  <strong>{entry.role}</strong>
                  {entry.role === 'You' ? (
                    <p>{entry.text}</p>
                  ) : (
                    <div
                      className="markdown-content"
                      dangerouslySetInnerHTML={{ __html: markdownToSafeHtml(entry.text) }}
                    />
                  )}
                </div>
              ))
            ) : (
              <div className="ai-empty">
                <span aria-hidden="true">◌</span>
                <h3>Ask about this diagram</h3>
                <p>{askEmptyLine(requestError, error, configured)}</p>
              </div>
            )}
            {errorLine}
          </div>
          <textarea
            value={input}
            placeholder="Ask a question about this diagram"
            aria-label="Ask about this diagram"
            onChange={(event) => setInput(event.target.value)}
          />
          <div className="ai-actions">
            <span />
            {primary('Send', () => void ask(), true)}
          </div>
        </div>
      )}

      {tab === 'fix' && (
        <div className="ai-pane">
          <div className="ai-space">
            {proposal ? (
              <pre className="proposal">
                <strong>Proposed fix</strong>
                {'\n'}
                {proposal}
              </pre>
            ) : (
              <div className="ai-empty">
                <span aria-hidden="true">⌘</span>
                <h3>Review this diagram</h3>
                <p>
                  {error
                    ? 'Use Fix to ask your provider for a corrected version.'
                    : `Fix can improve the current ${label} source.`}
                </p>
              </div>
            )}
            {errorLine}
          </div>
          <textarea
            value={input}
            placeholder="Optional intent for the repair"
            aria-label="Repair intent"
            onChange={(event) => setInput(event.target.value)}
          />
          <div className="ai-actions">
            {primary('Fix', fix, false)}
            {applyButton}
          </div>
        </div>
      )}
    </aside>
  );
}
