// The workspace's cloud hooks as a React hook: started on mount, stopped on unmount.
import { useEffect, useRef, useState } from 'react';
import type { CloudClient } from './cloudClient';
import { createCloudHooks, type CloudHooks, type DeepLinkSource } from './cloudHooks';
import type { CloudDocument } from './cloudClient';
import { sharedCloudClient } from './sharedCloudClient';

export interface UseCloudHooksOptions {
  setNotice(notice: string | null): void;
  currentDocument(): CloudDocument;
  /** Receives the after-save hook once, on mount. */
  setAfterSaveHook(hook: (previousId: string, saved: CloudDocument) => void): void;
  client?: CloudClient;
  deepLinks?: DeepLinkSource;
}

export interface CloudWorkspace {
  client: CloudClient;
  syncCurrentDocument: CloudHooks['syncCurrentDocument'];
}

export function useCloudHooks(options: UseCloudHooksOptions): CloudWorkspace {
  // The latest callbacks, so a hook created once never calls a stale render's functions.
  const latest = useRef(options);
  latest.current = options;
  const [{ client, hooks }] = useState(() => {
    const client = options.client ?? sharedCloudClient();
    const hooks = createCloudHooks({
      client,
      setNotice: (notice) => latest.current.setNotice(notice),
      currentDocument: () => latest.current.currentDocument(),
      deepLinks: options.deepLinks,
    });
    return { client, hooks };
  });

  useEffect(() => {
    latest.current.setAfterSaveHook(hooks.afterSave);
    const stop = hooks.start();
    return () => {
      stop();
      hooks.dispose();
    };
  }, [hooks]);

  return { client, syncCurrentDocument: hooks.syncCurrentDocument };
}
