// Ties the workspace to the cloud client: deep links and the stored sign-in at start, links
// that follow a saved document to its new id, the debounced upload after each save, and the
// panel's "sync now".
import { getCurrentDeepLinks, onOpenUrl } from '../host/deepLinks';
import type { CloudClient, CloudDiagram, CloudDocument, CloudProject } from './cloudClient';
import { errorText } from './cloudErrors';

export const CLOUD_SYNC_DELAY_MS = 900;

export const cloudNotice = {
  sync: (error: unknown) => `Could not sync to Skyfold: ${errorText(error)}`,
  signIn: (error: unknown) => `Could not complete Skyfold sign-in: ${errorText(error)}`,
  restore: (error: unknown) => `Could not restore Skyfold sign-in: ${errorText(error)}`,
};

export type CloudHooksClient = Pick<
  CloudClient,
  | 'isSignedIn'
  | 'handleAuthCallback'
  | 'restore'
  | 'moveDocumentLinks'
  | 'autoSync'
  | 'syncDocument'
>;

export interface DeepLinkSource {
  current(): Promise<string[] | null>;
  subscribe(handler: (urls: string[]) => void): Promise<() => void>;
}

export const hostDeepLinks: DeepLinkSource = {
  current: getCurrentDeepLinks,
  subscribe: onOpenUrl,
};

export interface CloudHooksOptions {
  client: CloudHooksClient;
  setNotice(notice: string | null): void;
  currentDocument(): CloudDocument;
  deepLinks?: DeepLinkSource;
}

export interface CloudHooks {
  /** Hands deep links to the sign-in and restores the stored session; returns the cleanup. */
  start(): () => void;
  afterSave(previousId: string, saved: CloudDocument): void;
  scheduleCloudSync(document: CloudDocument): void;
  syncCurrentDocument(project?: CloudProject | null): Promise<CloudDiagram | undefined>;
  /** Cancels pending uploads (the window is going away). */
  dispose(): void;
}

export function createCloudHooks(options: CloudHooksOptions): CloudHooks {
  const { client, setNotice, currentDocument } = options;
  const deepLinks = options.deepLinks ?? hostDeepLinks;
  const syncTimers = new Map<string, ReturnType<typeof setTimeout>>();

  const completeSignIn = (url: string) =>
    client.handleAuthCallback(url).catch((error: unknown) => setNotice(cloudNotice.signIn(error)));

  function start(): () => void {
    let active = true;
    let unsubscribe: (() => void) | null = null;
    const handAll = async (urls: readonly string[] | null) => {
      // In order: a later link may depend on the earlier one having been handled.
      for (const url of urls ?? []) if (active) await completeSignIn(url);
    };
    deepLinks
      .current()
      .then(handAll)
      .catch(() => {});
    deepLinks
      .subscribe((urls) => void handAll(Array.isArray(urls) ? urls : []))
      .then((stop) => {
        if (active) unsubscribe = stop;
        else stop();
      })
      .catch(() => {});
    client.restore().catch((error: unknown) => setNotice(cloudNotice.restore(error)));
    return () => {
      active = false;
      unsubscribe?.();
    };
  }

  function scheduleCloudSync(document: CloudDocument): void {
    if (!client.isSignedIn) return;
    const pending = syncTimers.get(document.id);
    if (pending !== undefined) clearTimeout(pending);
    const timer = setTimeout(() => {
      syncTimers.delete(document.id);
      client.autoSync(document).catch((error: unknown) => setNotice(cloudNotice.sync(error)));
    }, CLOUD_SYNC_DELAY_MS);
    syncTimers.set(document.id, timer);
  }

  function afterSave(previousId: string, saved: CloudDocument): void {
    client.moveDocumentLinks(previousId, saved.id);
    scheduleCloudSync(saved);
  }

  async function syncCurrentDocument(project?: CloudProject | null) {
    const document = currentDocument();
    try {
      const diagram = project
        ? await client.syncDocument(document, project)
        : await client.autoSync(document);
      setNotice(null);
      return diagram;
    } catch (error) {
      setNotice(cloudNotice.sync(error));
      throw error;
    }
  }

  function dispose(): void {
    for (const timer of syncTimers.values()) clearTimeout(timer);
    syncTimers.clear();
  }

  return { start, afterSave, scheduleCloudSync, syncCurrentDocument, dispose };
}
