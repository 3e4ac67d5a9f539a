import { describe, expect, it } from 'vitest';
import { previewBackgroundColor, renderOptionsFor } from './renderOptions';
import { defaultSettings, type DesktopSettings } from './settings';

const settings: DesktopSettings = {
  ...defaultSettings(),
  theme: 'dark',
  previewBackground: 'gray',
  mermaidTheme: 'ocean',
  d2Layout: 'elk',
  d2Sketch: true,
  d2ThemeId: 5,
  d2DarkThemeId: 100,
  fontSize: 18,
};
const signal = new AbortController().signal;
const common = { theme: 'dark', background: 'gray', signal, sanitize: true };

describe('renderOptionsFor', () => {
  it.each([
    ['mermaid', { ...common, mermaidTheme: 'ocean' }],
    ['graphviz', { ...common, graphvizTheme: 'ocean' }],
    ['plantuml', { ...common, plantumlTheme: 'ocean' }],
    ['d2', { ...common, layout: 'elk', sketch: true, themeId: 5, darkThemeId: 100 }],
    ['unknown', common],
  ])('%s gets exactly its options, never a time limit or a permission', (language, expected) => {
    expect(renderOptionsFor(language, settings, signal)).toEqual(expected);
  });

  it('passes "system" through for the core to resolve', () => {
    expect(renderOptionsFor('mermaid', { ...settings, theme: 'system' }, signal).theme).toBe(
      'system',
    );
  });
});

describe('previewBackgroundColor', () => {
  it.each([
    ['dark', '#0b1220'],
    ['black', '#000000'],
    ['white', '#ffffff'],
    ['gray', '#6b7280'],
    ['mauve', '#ffffff'],
  ])('%s -> %s', (background, colour) => {
    expect(previewBackgroundColor(background)).toBe(colour);
  });
});
