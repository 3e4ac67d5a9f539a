// Deep links delivered by the host: the current list at start and an event for later ones.
import { invoke } from './commands';
import { listen, type UnlistenFn } from './events';

export const NEW_DEEP_LINK_EVENT = 'deep-link://new-url';

export const getCurrentDeepLinks = () => invoke<string[] | null>('deep-link:get-current');

export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(NEW_DEEP_LINK_EVENT, (event) => handler(event.payload));
}
