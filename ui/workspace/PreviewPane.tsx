// The preview: renders the workspace's render source through the page's one diagram core
// and shows the SVG on the chosen background, or the render error. Only the latest render
// reports; every input change abandons the one before it.
import { useEffect, useRef, useState } from 'react';
import { createDiagramCore } from '../core';
import { renderErrorText } from '../core/errors';
import type { RenderOptions, RenderResult } from '../core/types';
import type { DiagramLanguage } from './documents';
import { previewBackgroundColor, renderOptionsFor } from './renderOptions';
import type { DesktopSettings } from './settings';
import './PreviewPane.css';

/** The part of the diagram core the preview calls. */
export interface PreviewRenderer {
  render(language: string, source: string, options?: RenderOptions): Promise<RenderResult>;
}

let pageCore: PreviewRenderer | null = null;

/** The page's one diagram core, made on first use and kept for the life of the page. */
export function pageDiagramCore(): PreviewRenderer {
  pageCore ??= createDiagramCore();
  return pageCore;
}

export interface PreviewPaneProps {
  source: string;
  language: DiagramLanguage;
  settings: DesktopSettings;
  background: string;
  renderNonce: number;
  onSvg: (svg: string) => void;
  onError: (text: string | null) => void;
  /** The core to render with; the page's core unless a test supplies one. */
  renderer?: PreviewRenderer;
}

type Display =
  { kind: 'rendering' } | { kind: 'svg'; svg: string } | { kind: 'error'; text: string };

/** What is on screen, and which render put it there. */
interface Shown {
  render: number;
  display: Display;
}

export function PreviewPane({
  source,
  language,
  settings,
  background,
  renderNonce,
  onSvg,
  onError,
  renderer,
}: PreviewPaneProps) {
  const [{ render, display }, setShown] = useState<Shown>({
    render: 0,
    display: { kind: 'rendering' },
  });
  const renders = useRef(0);
  const reports = useRef({ onSvg, onError });
  reports.current = { onSvg, onError };
  const core = renderer ?? pageDiagramCore();

  useEffect(() => {
    const controller = new AbortController();
    let abandoned = false;
    const render = ++renders.current;
    const setDisplay = (display: Display) => setShown({ render, display });
    setDisplay({ kind: 'rendering' });
    reports.current.onSvg('');
    reports.current.onError(null);
    core.render(language, source, renderOptionsFor(language, settings, controller.signal)).then(
      (result) => {
        if (abandoned) return;
        setDisplay({ kind: 'svg', svg: result.svg });
        reports.current.onSvg(result.svg);
      },
      (failure: unknown) => {
        // An abandoned render's failure (its abort included) belongs to nobody.
        if (abandoned) return;
        const text = renderErrorText(failure);
        setDisplay({ kind: 'error', text });
        reports.current.onError(text);
      },
    );
    return () => {
      abandoned = true;
      controller.abort();
    };
    // renderNonce has no value of its own: a change of it forces a render.
  }, [core, source, language, settings, renderNonce]);

  if (display.kind === 'error') {
    return (
      <div className="render-error" role="alert">
        <strong>Render error</strong>
        <pre>{display.text}</pre>
      </div>
    );
  }
  const backgroundColor = previewBackgroundColor(background);
  return (
    <div className="preview-canvas" style={{ backgroundColor }}>
      {/* A fresh sheet per render: an unchanged SVG from the cache is still shown anew. */}
      <div
        key={render}
        className="preview-sheet"
        style={{ backgroundColor }}
        dangerouslySetInnerHTML={{ __html: display.kind === 'svg' ? display.svg : '' }}
      />
    </div>
  );
}
