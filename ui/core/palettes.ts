// The ten colour sets keyed by Mermaid theme names. Mermaid uses them for the program's
// own themes; Graphviz and PlantUML colour their diagrams after the same setting.

export interface DiagramPalette {
  readonly darkMode?: true;
  readonly background: string;
  readonly primaryColor: string;
  readonly primaryBorderColor: string;
  readonly primaryTextColor: string;
  readonly lineColor: string;
  readonly secondaryColor: string;
  readonly tertiaryColor: string;
  readonly noteBkgColor: string;
  readonly noteTextColor: string;
  readonly edgeLabelBackground: string;
}

export type PaletteName =
  | 'default'
  | 'dark'
  | 'forest'
  | 'neutral'
  | 'base'
  | 'ocean'
  | 'sunset'
  | 'candy'
  | 'mint'
  | 'midnight';

type PaletteRow = [
  background: string,
  primaryColor: string,
  primaryBorderColor: string,
  primaryTextColor: string,
  lineColor: string,
  secondaryColor: string,
  tertiaryColor: string,
  noteBkgColor: string,
  noteTextColor: string,
  edgeLabelBackground: string,
];

function palette(row: PaletteRow, darkMode = false): DiagramPalette {
  const [
    background,
    primaryColor,
    primaryBorderColor,
    primaryTextColor,
    lineColor,
    secondaryColor,
    tertiaryColor,
    noteBkgColor,
    noteTextColor,
    edgeLabelBackground,
  ] = row;
  return Object.freeze({
    ...(darkMode ? { darkMode: true as const } : {}),
    background,
    primaryColor,
    primaryBorderColor,
    primaryTextColor,
    lineColor,
    secondaryColor,
    tertiaryColor,
    noteBkgColor,
    noteTextColor,
    edgeLabelBackground,
  });
}

// prettier-ignore
export const diagramPalettes: Readonly<Record<PaletteName, DiagramPalette>> = Object.freeze({
  default:  palette(['#ffffff', '#ececff', '#9370db', '#333333', '#333333', '#ffffde', '#ffffff', '#fff5ad', '#333333', '#ffffff']),
  dark:     palette(['#333333', '#1f2020', '#81b1db', '#cccccc', '#cccccc', '#1f2020', '#1f2020', '#1f2020', '#cccccc', '#333333'], true),
  forest:   palette(['#ffffff', '#cde498', '#13540c', '#13540c', '#13540c', '#cdffb2', '#ffffff', '#cde498', '#13540c', '#ffffff']),
  neutral:  palette(['#ffffff', '#eeeeee', '#999999', '#333333', '#666666', '#f5f5f5', '#ffffff', '#eeeeee', '#333333', '#ffffff']),
  base:     palette(['#ffffff', '#ffffff', '#333333', '#333333', '#333333', '#f5f5f5', '#ffffff', '#f5f5f5', '#333333', '#ffffff']),
  ocean:    palette(['#ffffff', '#e0f2fe', '#0284c7', '#0c4a6e', '#0ea5e9', '#cffafe', '#f0f9ff', '#bae6fd', '#0c4a6e', '#f0f9ff']),
  sunset:   palette(['#ffffff', '#ffe4e6', '#f43f5e', '#881337', '#fb7185', '#fed7aa', '#fff7ed', '#fecdd3', '#881337', '#fff7ed']),
  candy:    palette(['#ffffff', '#f3e8ff', '#a855f7', '#581c87', '#c084fc', '#fce7f3', '#faf5ff', '#e9d5ff', '#581c87', '#faf5ff']),
  mint:     palette(['#ffffff', '#dcfce7', '#16a34a', '#14532d', '#22c55e', '#d1fae5', '#f0fdf4', '#bbf7d0', '#14532d', '#f0fdf4']),
  midnight: palette(['#0f172a', '#1e293b', '#38bdf8', '#e2e8f0', '#818cf8', '#312e81', '#1e1b4b', '#1e293b', '#e2e8f0', '#1e293b'], true),
});

/** The program's own themes, drawn on Mermaid's "base" theme. */
const CUSTOM_THEMES: ReadonlySet<string> = new Set([
  'ocean',
  'sunset',
  'candy',
  'mint',
  'midnight',
]);

/** The palette of that name; nothing for an absent or unknown name. */
export function paletteFor(name: string | null | undefined): DiagramPalette | undefined {
  if (!name || !Object.hasOwn(diagramPalettes, name)) return undefined;
  return diagramPalettes[name as PaletteName];
}

export interface MermaidThemeVariables {
  readonly darkMode?: true;
  readonly background?: string;
  readonly primaryColor: string;
  readonly primaryBorderColor: string;
  readonly primaryTextColor: string;
  readonly lineColor: string;
  readonly secondaryColor: string;
  readonly tertiaryColor: string;
  readonly noteBkgColor: string;
  readonly noteTextColor: string;
  readonly edgeLabelBackground: string;
}

/** Mermaid theme variables for one of the custom themes; nothing for any other name. */
export function customThemeVariables(
  name: string | null | undefined,
): MermaidThemeVariables | undefined {
  if (!name || !CUSTOM_THEMES.has(name)) return undefined;
  const p = paletteFor(name);
  if (!p) return undefined;
  return {
    ...(p.darkMode ? { darkMode: true as const, background: p.background } : {}),
    primaryColor: p.primaryColor,
    primaryBorderColor: p.primaryBorderColor,
    primaryTextColor: p.primaryTextColor,
    lineColor: p.lineColor,
    secondaryColor: p.secondaryColor,
    tertiaryColor: p.tertiaryColor,
    noteBkgColor: p.noteBkgColor,
    noteTextColor: p.noteTextColor,
    edgeLabelBackground: p.edgeLabelBackground,
  };
}
