// Host events delivered to page listeners. The host calls window.__driftlanternEmit;
// the page may also emit to its own listeners (through the host, so every window hears it).
import { transport } from './transport';

export interface HostEvent<T> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

type Handler = (event: HostEvent<unknown>) => void;
const listeners = new Map<string, Set<Handler>>();

/** Delivers one event to every listener of its name; a throwing listener never stops the others. */
export function dispatchHostEvent(event: string, payload: unknown): void {
  for (const handler of [...(listeners.get(event) ?? [])]) {
    try {
      handler({ event, payload });
    } catch (error) {
      console.error(error);
    }
  }
}

if (typeof window !== 'undefined') {
  window.__driftlanternEmit = (event, payloadJson) => {
    let payload: unknown = null;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      payload = null;
    }
    dispatchHostEvent(event, payload);
  };
}

export async function listen<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  const set = listeners.get(event) ?? new Set<Handler>();
  listeners.set(event, set);
  const wrapped: Handler = (e) => handler(e as HostEvent<T>);
  set.add(wrapped);
  return () => {
    set.delete(wrapped);
  };
}

export async function emit(event: string, payload: unknown = null): Promise<void> {
  await transport().invoke('event:emit', { event, payload });
}
