// Small drawings of the appearance controls: the palette mark, the half-filled circle and
// the trigger's chevron. They take the text colour, so they follow the theme.

export function PaletteMark() {
  return (
    <svg className="palette-mark" width="24" height="24" viewBox="0 0 24 24" aria-hidden="true">
      <circle cx="12" cy="12" r="8.2" fill="none" stroke="currentColor" strokeWidth="1.6" />
      <circle cx="8.6" cy="10" r="1.45" fill="#ff8b70" />
      <circle cx="12" cy="7.9" r="1.45" fill="#ffd166" />
      <circle cx="15.4" cy="10" r="1.45" fill="#61c7b5" />
      <path
        d="M8.7 14.2a4 4 0 0 0 6.6 0"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.6"
        strokeLinecap="round"
        opacity="0.7"
      />
    </svg>
  );
}

export function HalfFilledCircle() {
  return (
    <svg className="half-circle" width="24" height="24" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M12 4.1a7.9 7.9 0 0 0 0 15.8z" fill="currentColor" />
      <circle cx="12" cy="12" r="7.9" fill="none" stroke="currentColor" strokeWidth="1.6" />
      <path d="M12 4.1v15.8" stroke="currentColor" strokeWidth="1.6" />
    </svg>
  );
}

export function Chevron() {
  return (
    <svg className="trigger-chevron" width="12" height="8" viewBox="0 0 12 8" aria-hidden="true">
      <polyline
        points="2 2 6 6 10 2"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

export function ColorSwatch({ color }: { color: string }) {
  return <span className="color-swatch" style={{ background: color }} aria-hidden="true" />;
}
