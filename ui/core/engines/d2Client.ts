// The main-thread side of our D2 worker, shaped like D2's own `D2` class (`compile`,
// `render`, `worker`) but answering each request by id.

import d2WasmUrl from '../../../node_modules/@terrastruct/d2/dist/node-esm/d2.wasm?url';
import wasmExecUrl from '../../../node_modules/@terrastruct/d2/dist/node-esm/wasm_exec.js?url';
import elkUrl from '../../../node_modules/@terrastruct/d2/dist/node-esm/elk.js?url';

export interface D2CompileResult {
  diagram: unknown;
  renderOptions?: Record<string, unknown>;
}

interface Pending {
  resolve(value: unknown): void;
  reject(failure: Error): void;
}

type WorkerReply =
  | { type: 'ready' }
  | { type: 'init-error'; error: string }
  | { id: number; ok: true; data: unknown }
  | { id: number; ok: false; error: string };

const absolute = (url: string): string => new URL(url, document.baseURI).href;

export class D2Client {
  readonly worker: Worker;
  /** Settles when the wasm module is running; later requests wait for it. */
  readonly ready: Promise<void>;
  private readonly pending = new Map<number, Pending>();
  private nextId = 1;
  private stoppedWith: Error | undefined;

  constructor() {
    this.worker = new Worker(new URL('./d2Worker.ts', import.meta.url), { name: 'd2' });
    let markReady: () => void = () => {};
    let markFailed: (failure: Error) => void = () => {};
    this.ready = new Promise<void>((resolve, reject) => {
      markReady = resolve;
      markFailed = reject;
    });
    this.worker.onmessage = (event: MessageEvent<WorkerReply>) => {
      const reply = event.data;
      if ('type' in reply) {
        if (reply.type === 'ready') markReady();
        else markFailed(new Error(reply.error));
        return;
      }
      const waiting = this.pending.get(reply.id);
      if (!waiting) return;
      this.pending.delete(reply.id);
      if (reply.ok) waiting.resolve(reply.data);
      else waiting.reject(new Error(reply.error));
    };
    this.worker.onerror = (event: ErrorEvent) => {
      const failure = new Error(event.message || 'D2 worker stopped.');
      this.stoppedWith = failure;
      markFailed(failure);
      for (const waiting of this.pending.values()) waiting.reject(failure);
      this.pending.clear();
    };
    this.worker.postMessage({
      type: 'init',
      wasmUrl: absolute(d2WasmUrl),
      wasmExecUrl: absolute(wasmExecUrl),
      elkUrl: absolute(elkUrl),
    });
  }

  /** Whether the worker died; a new client is needed then. */
  get stopped(): boolean {
    return this.stoppedWith !== undefined;
  }

  compile(source: string, options: Record<string, unknown> = {}): Promise<D2CompileResult> {
    return this.request('compile', { fs: { index: source }, options }) as Promise<D2CompileResult>;
  }

  render(diagram: unknown, options: Record<string, unknown> = {}): Promise<string> {
    return this.request('render', { diagram, options }) as Promise<string>;
  }

  private async request(type: 'compile' | 'render', data: unknown): Promise<unknown> {
    await this.ready;
    if (this.stoppedWith) throw this.stoppedWith;
    const id = this.nextId++;
    return new Promise<unknown>((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ type, id, data });
    });
  }
}
