// Which cloud diagram belongs to which local document in which project. Keys are
// "{documentId}:{projectId}"; document ids may contain colons themselves ("file:C:\d\a.mmd"),
// so keys are matched by prefix and never split.

export const DOCUMENT_LINKS_KEY = 'driftlantern.skyfold.document-links.v1';

export type DocumentLinks = Readonly<Record<string, string>>;

const linkKey = (documentId: string, projectId: string) => `${documentId}:${projectId}`;

export class DocumentLinkTable {
  constructor(private readonly storage: () => Storage) {}

  /** The whole table; a missing or unreadable entry counts as empty. */
  documentLinks(): DocumentLinks {
    const text = this.storage().getItem(DOCUMENT_LINKS_KEY);
    if (text === null) return {};
    try {
      const parsed: unknown = JSON.parse(text);
      if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
      return Object.fromEntries(
        Object.entries(parsed).filter(
          (entry): entry is [string, string] => typeof entry[1] === 'string',
        ),
      );
    } catch {
      return {};
    }
  }

  linkedDiagramID(documentId: string, projectId: string): string | undefined {
    const links = this.documentLinks();
    const key = linkKey(documentId, projectId);
    return Object.hasOwn(links, key) ? links[key] : undefined;
  }

  setLinkedDiagramID(documentId: string, projectId: string, diagramId: string): void {
    this.write({ ...this.documentLinks(), [linkKey(documentId, projectId)]: diagramId });
  }

  removeLinkedDiagramID(documentId: string, projectId: string): void {
    const key = linkKey(documentId, projectId);
    this.write(Object.fromEntries(Object.entries(this.documentLinks()).filter(([k]) => k !== key)));
  }

  /** Moves every link of a document to its new id; a link already under the new id wins. */
  moveDocumentLinks(oldId: string, newId: string): void {
    if (oldId === newId) return;
    const prefix = `${oldId}:`;
    const links = this.documentLinks();
    const moved: Record<string, string> = { ...links };
    let changed = false;
    for (const [key, diagramId] of Object.entries(links)) {
      if (!key.startsWith(prefix)) continue;
      const newKey = linkKey(newId, key.slice(prefix.length));
      delete moved[key];
      if (!Object.hasOwn(moved, newKey)) moved[newKey] = diagramId;
      changed = true;
    }
    if (changed) this.write(moved);
  }

  private write(links: DocumentLinks): void {
    this.storage().setItem(DOCUMENT_LINKS_KEY, JSON.stringify(links));
  }
}
