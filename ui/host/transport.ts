// The wire between the page and the native host.
//
// Page -> host: a JSON text {"cmd": name, "args": {...}} posted to the script-message
// handler "driftlantern"; the host replies with the JSON text of the result, or rejects
// with the failure's message. Host -> page: the host calls
// window.__driftlanternEmit(eventName, payloadJsonText).
//
// Tests outside the real window install an in-memory transport (see memoryHost.ts).

export interface HostTransport {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
}

type MessageHandler = { postMessage(message: string): Promise<unknown> };

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __driftlanternEmit?: (event: string, payloadJson: string) => void;
  }
}

export const webkitTransport: HostTransport = {
  async invoke(cmd, args) {
    const handler = window.webkit?.messageHandlers?.driftlantern;
    if (!handler) throw new Error('The desktop host is not available.');
    const reply = await handler.postMessage(JSON.stringify({ cmd, args }));
    // A handler that never replied resolves with undefined: that is a failure, not a null.
    if (typeof reply !== 'string') throw new Error(`The host did not answer ${cmd}.`);
    return JSON.parse(reply) as unknown;
  },
};

let current: HostTransport = webkitTransport;

export function transport(): HostTransport {
  return current;
}

/** Swaps the transport; returns the previous one so a test can put it back. */
export function setTransport(next: HostTransport): HostTransport {
  const previous = current;
  current = next;
  return previous;
}
