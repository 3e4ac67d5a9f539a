// Native dialogs of the host.
import { invoke } from './commands';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** A preset, or custom labels for the confirming and the cancelling button. */
export type MessageButtons = 'YesNo' | 'OkCancel' | 'Ok' | { ok: string; cancel: string };

export interface MessageOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  buttons?: MessageButtons;
}

/** The chosen path, a list with multiple selection, or null when cancelled. */
export const openDialog = (options: OpenDialogOptions = {}) =>
  invoke<string | string[] | null>('dialog:open', { ...options });

export const saveDialog = (options: SaveDialogOptions = {}) =>
  invoke<string | null>('dialog:save', { ...options });

/** The label of the button the user chose. */
export const message = (text: string, options: MessageOptions = {}) =>
  invoke<string>('dialog:message', { message: text, ...options });

export interface ConfirmOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
  cancelLabel?: string;
}

/** True exactly when the confirming button was chosen. */
export async function confirm(text: string, options: ConfirmOptions = {}): Promise<boolean> {
  const custom = options.okLabel !== undefined || options.cancelLabel !== undefined;
  const okLabel = options.okLabel ?? 'Yes';
  const buttons: MessageButtons = custom
    ? { ok: okLabel, cancel: options.cancelLabel ?? 'No' }
    : 'YesNo';
  const chosen = await message(text, { title: options.title, kind: options.kind, buttons });
  return chosen === okLabel;
}
