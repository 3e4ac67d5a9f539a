// The source editor: one Monaco editor and text model per document id. The workspace's
// document is the truth; the editor reports user edits and follows outside changes.
import { useEffect, useRef, useState } from 'react';
import type * as MonacoApi from 'monaco-editor';
import { languageExtension, languageLabel, type DiagramLanguage } from './documents';
import type { AppTheme } from './settings';
import { EDITOR_LANGUAGE_ID, loadMonaco, loadedMonaco, type Monaco } from './monacoSetup';
import './SourceEditor.css';

export interface SourceEditorProps {
  documentId: string;
  language: DiagramLanguage;
  value: string;
  theme: AppTheme;
  fontSize: number;
  onChange: (text: string) => void;
}

const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';

export const editorModelUri = (documentId: string, language: string) =>
  `inmemory://driftlantern/${encodeURIComponent(documentId)}.${languageExtension(language)}`;

export const editorAriaLabel = (language: string) => `${languageLabel(language)} source editor`;

export function editorThemeName(theme: AppTheme, systemPrefersDark: boolean): 'vs-dark' | 'light' {
  return theme === 'dark' || (theme === 'system' && systemPrefersDark) ? 'vs-dark' : 'light';
}

function darkSchemeQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_SCHEME_QUERY) : null;
}

/** Whether the system prefers a dark colour scheme, followed live. */
function useSystemPrefersDark(): boolean {
  const [prefersDark, setPrefersDark] = useState(() => darkSchemeQuery()?.matches ?? false);
  useEffect(() => {
    const query = darkSchemeQuery();
    if (!query) return;
    const follow = () => setPrefersDark(query.matches);
    follow();
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, []);
  return prefersDark;
}

function useMonaco(): Monaco | null {
  const [monaco, setMonaco] = useState<Monaco | null>(loadedMonaco);
  useEffect(() => {
    if (monaco) return;
    let mounted = true;
    loadMonaco().then(
      (loaded) => mounted && setMonaco(loaded),
      () => undefined, // stays on "Loading..."; the next mount tries again
    );
    return () => {
      mounted = false;
    };
  }, [monaco]);
  return monaco;
}

/** Replaces the whole text as one undoable step. */
function replaceText(editor: MonacoApi.editor.IStandaloneCodeEditor, text: string): void {
  const model = editor.getModel();
  if (!model) return;
  editor.pushUndoStop();
  editor.executeEdits('workspace', [
    { range: model.getFullModelRange(), text, forceMoveMarkers: true },
  ]);
  editor.pushUndoStop();
}

export function SourceEditor({
  documentId,
  language,
  value,
  theme,
  fontSize,
  onChange,
}: SourceEditorProps) {
  const monaco = useMonaco();
  const systemPrefersDark = useSystemPrefersDark();
  const themeName = editorThemeName(theme, systemPrefersDark);

  const container = useRef<HTMLDivElement>(null);
  const [editor, setEditor] = useState<MonacoApi.editor.IStandaloneCodeEditor | null>(null);
  const applyingOutsideChange = useRef(false);

  // Latest inputs for the creation effect, which must run only when the id changes.
  const latest = useRef({ language, value, fontSize, themeName, onChange });
  latest.current = { language, value, fontSize, themeName, onChange };

  useEffect(() => {
    const host = container.current;
    if (!monaco || !host) return;
    const { language: lang, value: text, fontSize: size, themeName: initialTheme } = latest.current;
    const uri = monaco.Uri.parse(editorModelUri(documentId, lang));
    monaco.editor.getModel(uri)?.dispose();
    const model = monaco.editor.createModel(text, EDITOR_LANGUAGE_ID, uri);
    const created = monaco.editor.create(host, {
      model,
      theme: initialTheme,
      minimap: { enabled: false },
      fontSize: size,
      wordWrap: 'on',
      automaticLayout: true,
      scrollBeyondLastLine: false,
      padding: { top: 16 },
      ariaLabel: editorAriaLabel(lang),
    });
    const changes = created.onDidChangeModelContent(() => {
      if (applyingOutsideChange.current) return;
      latest.current.onChange(created.getValue() ?? '');
    });
    setEditor(created);
    return () => {
      changes.dispose();
      created.dispose();
      model.dispose();
      setEditor(null);
    };
  }, [monaco, documentId]);

  useEffect(() => {
    if (!editor || editor.getValue() === value) return;
    applyingOutsideChange.current = true;
    try {
      replaceText(editor, value);
    } finally {
      applyingOutsideChange.current = false;
    }
  }, [editor, value]);

  useEffect(() => {
    editor?.updateOptions({ fontSize, ariaLabel: editorAriaLabel(language) });
  }, [editor, fontSize, language]);

  useEffect(() => {
    // The theme is global to the editor library; there is one editor at a time.
    monaco?.editor.setTheme(themeName);
  }, [monaco, themeName]);

  return (
    <div className="source-editor" style={{ position: 'relative', height: '100%' }}>
      {monaco ? null : <div className="source-editor-loading">Loading...</div>}
      <div ref={container} className="source-editor-host" style={{ height: '100%' }} />
    </div>
  );
}
