// The library sidebar: the current document and the built-in examples, filtered by a search.
// It keeps its own search text and group states, also while collapsed; whether it is
// collapsed belongs to the workspace.
import { useState, type ReactNode } from 'react';
import { languageLabel, type DiagramLanguage } from './documents';
import { currentRowSelected, displayName, libraryView, templateRowSelected } from './librarySearch';

export interface LibrarySidebarProps {
  activeName: string;
  activeDocumentId: string;
  activeLanguage: DiagramLanguage;
  collapsed: boolean;
  onToggleCollapsed: () => void;
  onNew: () => void;
  onSelect: (source: string, name: string, language: DiagramLanguage) => void;
}

export function LibrarySidebar(props: LibrarySidebarProps) {
  const [search, setSearch] = useState('');
  const [defaultExpanded, setDefaultExpanded] = useState(true);
  const [examplesExpanded, setExamplesExpanded] = useState(true);

  const collapseTitle = props.collapsed ? 'Expand sidebar' : 'Collapse sidebar';
  const collapseButton = (
    <button
      type="button"
      className="sidebar-collapse"
      title={collapseTitle}
      aria-label={collapseTitle}
      aria-expanded={!props.collapsed}
      onClick={props.onToggleCollapsed}
    >
      {props.collapsed ? '›' : '‹'}
    </button>
  );

  if (props.collapsed) {
    return <aside className="library-sidebar is-collapsed">{collapseButton}</aside>;
  }

  const view = libraryView(search, { name: props.activeName, language: props.activeLanguage });
  const currentSelected = currentRowSelected(props.activeDocumentId);

  return (
    <aside className="library-sidebar">
      {collapseButton}
      <div className="sidebar-search">
        <span aria-hidden="true">⌕</span>
        <input
          type="text"
          placeholder="Search"
          aria-label="Search diagrams"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <button
          type="button"
          className="bare-icon"
          title="New diagram"
          aria-label="New diagram"
          onClick={props.onNew}
        >
          ＋
        </button>
      </div>
      <div className="diagram-groups">
        <DiagramGroup
          name="default"
          folderGlyph="▱"
          listId="current-workspace"
          count={view.currentShown ? 1 : 0}
          expanded={defaultExpanded}
          onToggle={() => setDefaultExpanded((expanded) => !expanded)}
        >
          {view.currentShown && (
            <div
              className={currentSelected ? 'diagram-row selected' : 'diagram-row'}
              aria-current={currentSelected ? 'page' : undefined}
            >
              <RowText
                name={displayName(props.activeName)}
                detail={`${languageLabel(props.activeLanguage)} · Current document`}
              />
            </div>
          )}
        </DiagramGroup>
        <DiagramGroup
          name="Examples"
          folderGlyph="□"
          listId="example-diagrams"
          count={view.templates.length}
          expanded={examplesExpanded}
          onToggle={() => setExamplesExpanded((expanded) => !expanded)}
        >
          {view.templates.map((template) => {
            const selected = templateRowSelected(props.activeDocumentId, template);
            return (
              <button
                key={template.id}
                type="button"
                className={selected ? 'diagram-row selected' : 'diagram-row'}
                aria-current={selected ? 'page' : undefined}
                onClick={() => props.onSelect(template.source, template.name, template.language)}
              >
                <RowText
                  name={template.name}
                  detail={`${languageLabel(template.language)} · ${template.category}`}
                />
              </button>
            );
          })}
        </DiagramGroup>
      </div>
      {view.empty && <p className="empty-search">No diagrams found</p>}
      <div className="sidebar-foot">Local workspace • {view.footerCount}</div>
    </aside>
  );
}

interface DiagramGroupProps {
  name: string;
  folderGlyph: string;
  listId: string;
  count: number;
  expanded: boolean;
  onToggle: () => void;
  children: ReactNode;
}

function DiagramGroup(props: DiagramGroupProps) {
  return (
    <section className="diagram-group">
      <button
        type="button"
        className="group-label"
        aria-expanded={props.expanded}
        aria-controls={props.listId}
        onClick={props.onToggle}
      >
        <span
          className={props.expanded ? 'group-chevron is-expanded' : 'group-chevron'}
          aria-hidden="true"
        >
          ›
        </span>
        <span className="folder-icon" aria-hidden="true">
          {props.folderGlyph}
        </span>
        <strong>{props.name}</strong>
        <span className="group-count">{props.count}</span>
      </button>
      <div id={props.listId} className="diagram-list" hidden={!props.expanded}>
        {props.children}
      </div>
    </section>
  );
}

function RowText({ name, detail }: { name: string; detail: string }) {
  return (
    <>
      <span className="diagram-mark" aria-hidden="true">
        <i />
        <i />
        <i />
      </span>
      <span className="diagram-text">
        <span className="diagram-name">{name}</span>
        <span className="diagram-detail">{detail}</span>
      </span>
    </>
  );
}
