// The render options every preview render carries, built from the settings record. One
// colour-theme choice styles Mermaid, Graphviz and PlantUML alike; D2 has its own theme ids.
// No time limit and no permission for outside resources: the core's defaults apply.
import type { RenderOptions } from '../core/types';
import type { DiagramLanguage } from './documents';
import { PREVIEW_BACKGROUNDS, type DesktopSettings } from './settings';

export function renderOptionsFor(
  language: DiagramLanguage | string,
  settings: DesktopSettings,
  signal: AbortSignal,
): RenderOptions {
  const common: RenderOptions = {
    theme: settings.theme,
    background: settings.previewBackground,
    signal,
    sanitize: true,
  };
  switch (language) {
    case 'mermaid':
      return { ...common, mermaidTheme: settings.mermaidTheme };
    case 'd2':
      return {
        ...common,
        layout: settings.d2Layout,
        sketch: settings.d2Sketch,
        themeId: settings.d2ThemeId,
        darkThemeId: settings.d2DarkThemeId,
      };
    case 'graphviz':
      return { ...common, graphvizTheme: settings.mermaidTheme };
    case 'plantuml':
      return { ...common, plantumlTheme: settings.mermaidTheme };
    default:
      return common;
  }
}

/** The canvas colour of a preview background; white for a value the table lacks. */
export function previewBackgroundColor(background: string): string {
  return PREVIEW_BACKGROUNDS.find((entry) => entry.value === background)?.color ?? '#ffffff';
}
