// The toolbar's line icons: a 24-unit grid, unfilled, stroked in the text colour.
import type { ReactElement } from 'react';

export type ToolbarIconName =
  | 'grid'
  | 'plus'
  | 'plantuml'
  | 'graphviz'
  | 'd2'
  | 'folderPlus'
  | 'download'
  | 'copy'
  | 'share'
  | 'documents'
  | 'settings'
  | 'refresh'
  | 'cloud';

// Eight teeth: each a flat top on the outer radius between sloped flanks to the rim.
const GEAR_OUTLINE = (() => {
  const point = (radius: number, degrees: number) => {
    const a = (degrees * Math.PI) / 180;
    return `${(12 + radius * Math.cos(a)).toFixed(2)} ${(12 + radius * Math.sin(a)).toFixed(2)}`;
  };
  const corners = Array.from({ length: 8 }, (_, i) => i * 45).flatMap((b) => [
    point(6.4, b - 14),
    point(8.6, b - 8),
    point(8.6, b + 8),
    point(6.4, b + 14),
  ]);
  return `M${corners.join('L')}Z`;
})();

const DRAWINGS: Record<ToolbarIconName, ReactElement> = {
  grid: (
    <>
      <rect x="4" y="4" width="6.5" height="6.5" rx="1.2" />
      <rect x="13.5" y="4" width="6.5" height="6.5" rx="1.2" />
      <rect x="4" y="13.5" width="6.5" height="6.5" rx="1.2" />
      <rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.2" />
    </>
  ),
  plus: <path d="M12 4v16M4 12h16" />,
  plantuml: (
    <>
      <rect x="3.5" y="3.5" width="17" height="17" rx="3" />
      <path d="M8 16.5v-9h2.6a2.3 2.3 0 0 1 0 4.6H8" />
      <path d="M14 8v8.5h3" />
    </>
  ),
  graphviz: (
    <>
      <circle cx="6" cy="6" r="2" />
      <circle cx="18" cy="8" r="2" />
      <circle cx="10" cy="18" r="2" />
      <path d="M8 6.3l8 1.4M6.9 7.8l2.2 8.4" />
    </>
  ),
  d2: (
    <>
      <rect x="3.5" y="3.5" width="17" height="17" rx="3" />
      <path d="M7 8h1.8a3.2 4 0 0 1 0 8H7z" />
      <path d="M13.2 9.4a1.9 1.9 0 1 1 3.3 1.5L13 16h4" />
    </>
  ),
  folderPlus: (
    <>
      <path d="M12.5 19.5H5A1.5 1.5 0 0 1 3.5 18V6A1.5 1.5 0 0 1 5 4.5h3.6l2 2.5h1.9" />
      <path d="M20.5 12.5V18a1.5 1.5 0 0 1-1.5 1.5h-6.5" />
      <path d="M18 3.5v6M15 6.5h6" />
    </>
  ),
  download: (
    <>
      <path d="M12 4v11M7.5 10.5L12 15l4.5-4.5" />
      <path d="M4 14.5V19a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-4.5" />
    </>
  ),
  copy: (
    <>
      <rect x="8.5" y="8.5" width="11.5" height="11.5" rx="2" />
      <path d="M15.5 8.5V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v7.5a2 2 0 0 0 2 2h2.5" />
    </>
  ),
  share: (
    <>
      <path d="M12 15V4M7.5 8.5L12 4l4.5 4.5" />
      <path d="M4 14.5V19a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-4.5" />
    </>
  ),
  documents: (
    <>
      <path d="M8 3.5h6.5l4 4V17a1 1 0 0 1-1 1H8a1 1 0 0 1-1-1V4.5a1 1 0 0 1 1-1z" />
      <path d="M14.5 3.5v4h4" />
      <path d="M4.5 7v12.5a1 1 0 0 0 1 1H14" />
    </>
  ),
  settings: (
    <>
      <circle cx="12" cy="12" r="3" />
      <path d={GEAR_OUTLINE} />
    </>
  ),
  refresh: (
    <>
      <path d="M19 12a7 7 0 1 1-2.05-4.95" />
      <path d="M17.5 3.5v4h-4" />
    </>
  ),
  cloud: (
    <>
      <path d="M7 18.5a4 4 0 0 1-.6-7.95A5.5 5.5 0 0 1 17 9.2a4.7 4.7 0 0 1 0 9.3" />
      <path d="M12 11v7.5M9.5 16l2.5 2.5 2.5-2.5" />
    </>
  ),
};

export function ToolbarIcon({ name }: { name: ToolbarIconName }) {
  return (
    <svg
      className="toolbar-icon"
      width="19"
      height="19"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {DRAWINGS[name]}
    </svg>
  );
}
