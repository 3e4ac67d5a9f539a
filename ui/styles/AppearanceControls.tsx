// The toolbar's three appearance pickers (Mermaid theme, preview background, application
// theme). Only which popover is open is held here; choosing reports one setting at once.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import {
  MERMAID_THEMES,
  PREVIEW_BACKGROUNDS,
  type AppTheme,
  type DesktopSettings,
} from '../workspace/settings';
import { Chevron, ColorSwatch, HalfFilledCircle, PaletteMark } from './AppearanceIcons';

export interface AppearanceControlsProps {
  mermaidTheme: DesktopSettings['mermaidTheme'];
  previewBackground: DesktopSettings['previewBackground'];
  appTheme: DesktopSettings['theme'];
  onChange: (partial: Partial<DesktopSettings>) => void;
}

type PopoverKey = 'theme' | 'background' | 'appearance';

interface PickerOption {
  key: string;
  label: string;
  icon: ReactNode;
  selected: boolean;
  change: Partial<DesktopSettings>;
}

interface Picker {
  key: PopoverKey;
  title: string;
  listLabel: string;
  heading: string;
  trigger: ReactNode;
  options: PickerOption[];
}

const APP_THEMES: readonly AppTheme[] = ['system', 'light', 'dark'];
const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function pickers(props: AppearanceControlsProps): Picker[] {
  const background =
    PREVIEW_BACKGROUNDS.find((entry) => entry.value === props.previewBackground) ??
    PREVIEW_BACKGROUNDS[0]!;
  return [
    {
      key: 'theme',
      title: 'Mermaid color theme',
      listLabel: 'Mermaid color theme',
      heading: 'Mermaid theme',
      trigger: <PaletteMark />,
      options: MERMAID_THEMES.map((entry) => ({
        key: entry.value,
        label: entry.label,
        icon: <PaletteMark />,
        selected: entry.value === props.mermaidTheme,
        change: { mermaidTheme: entry.value },
      })),
    },
    {
      key: 'background',
      title: 'Preview background',
      listLabel: 'Preview background',
      heading: 'Preview background',
      trigger: <ColorSwatch color={background.color} />,
      options: PREVIEW_BACKGROUNDS.map((entry) => ({
        key: entry.value,
        label: entry.label,
        icon: <ColorSwatch color={entry.color} />,
        selected: entry.value === props.previewBackground,
        change: { previewBackground: entry.value },
      })),
    },
    {
      key: 'appearance',
      title: 'Appearance',
      listLabel: 'Application appearance',
      heading: 'Appearance',
      trigger: <HalfFilledCircle />,
      options: APP_THEMES.map((theme) => ({
        key: theme,
        label: capitalized(theme),
        icon: <HalfFilledCircle />,
        selected: theme === props.appTheme,
        change: { theme },
      })),
    },
  ];
}

export function AppearanceControls(props: AppearanceControlsProps) {
  const [open, setOpen] = useState<PopoverKey | null>(null);
  const containerRef = useRef<HTMLDivElement>(null);

  // While a popover is open, a press outside the controls or Escape anywhere closes it. The
  // capture phase sees them before the editor, which stops some of its own events.
  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: MouseEvent) => {
      if (!containerRef.current?.contains(event.target as Node)) setOpen(null);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(null);
    };
    document.addEventListener('mousedown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('mousedown', onPointerDown, true);
      document.removeEventListener('keydown', onKeyDown, true);
    };
  }, [open]);

  const choose = (change: Partial<DesktopSettings>) => {
    setOpen(null);
    props.onChange(change);
  };

  return (
    <div className="appearance-controls" ref={containerRef}>
      {pickers(props).map((picker) => {
        const isOpen = open === picker.key;
        return (
          <div key={picker.key} className="appearance-picker">
            <button
              type="button"
              className={isOpen ? 'appearance-trigger is-open' : 'appearance-trigger'}
              title={picker.title}
              aria-label={picker.title}
              aria-haspopup="listbox"
              aria-expanded={isOpen}
              onClick={() => setOpen(isOpen ? null : picker.key)}
            >
              {picker.trigger}
              <Chevron />
            </button>
            {isOpen && (
              <div
                className={`mac-popover ${picker.key}-popover`}
                role="listbox"
                aria-label={picker.listLabel}
              >
                <div className="popover-heading" role="presentation">
                  {picker.heading}
                </div>
                {picker.options.map((option) => (
                  <button
                    key={option.key}
                    type="button"
                    role="option"
                    className={option.selected ? 'popover-option selected' : 'popover-option'}
                    aria-selected={option.selected}
                    onClick={() => choose(option.change)}
                  >
                    <span className="option-icon">{option.icon}</span>
                    <span className="option-label">{option.label}</span>
                    <span className="option-check" aria-hidden="true">
                      {option.selected ? '✓' : ''}
                    </span>
                  </button>
                ))}
              </div>
            )}
          </div>
        );
      })}
    </div>
  );
}
