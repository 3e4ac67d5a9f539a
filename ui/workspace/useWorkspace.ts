// The workspace's life: one store and its operations per mount, the settings load, the
// menu's settings event, the credential-store status and the page-unload guard.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { listen } from '../host';
import { installUnloadGuard } from './documentFiles';
import { defaultProviderKeyStore, type KeyStoreStatus } from './keyStorage';
import { defaultSettings, loadSettings } from './settings';
import { createWorkspaceOperations, type WorkspaceOperations } from './workspaceOperations';
import {
  createWorkspaceStore,
  settingsLoaded,
  type WorkspaceState,
  type WorkspaceStore,
} from './workspaceState';

export const OPEN_SETTINGS_EVENT = 'open-settings';

export interface WorkspaceHandle {
  state: WorkspaceState;
  store: WorkspaceStore;
  operations: WorkspaceOperations;
  keyStoreMessage: string | null;
}

const keyStoreMessage = (status: KeyStoreStatus) =>
  status.reachable
    ? null
    : `The system keyring could not be reached, so API keys are kept for this session only (${status.message}).`;

export function useWorkspace(): WorkspaceHandle {
  const [{ store, operations }] = useState(() => {
    const created = createWorkspaceStore();
    return { store: created, operations: createWorkspaceOperations(created) };
  });
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const [keyStatus, setKeyStatus] = useState(defaultProviderKeyStore.status);

  useEffect(() => {
    let active = true;
    const unsubscribe = defaultProviderKeyStore.subscribe(setKeyStatus);
    loadSettings()
      .catch(() => defaultSettings())
      .then((settings) => {
        if (active) store.update(settingsLoaded(settings));
      });
    return () => {
      active = false;
      unsubscribe();
    };
  }, [store]);

  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let active = true;
    listen(OPEN_SETTINGS_EVENT, () => operations.openSettingsPanel())
      .then((fn) => {
        if (active) unlisten = fn;
        else fn();
      })
      .catch(() => {});
    return () => {
      active = false;
      unlisten?.();
    };
  }, [operations]);

  const dirty = state.document.dirty;
  useEffect(() => (dirty ? installUnloadGuard() : undefined), [dirty]);

  return { state, store, operations, keyStoreMessage: keyStoreMessage(keyStatus) };
}
