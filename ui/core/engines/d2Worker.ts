// D2 compiler worker over the package's raw d2.wasm, Go's wasm_exec.js and ELK. A
// classic worker, so the two library scripts load through importScripts without eval.
// Every request carries an id and gets its own reply, so requests never clobber each
// other.

interface D2Wasm {
  compile(input: string): Promise<string> | string;
  render(input: string): Promise<string> | string;
}

interface GoRuntime {
  importObject: WebAssembly.Imports;
  run(instance: WebAssembly.Instance): Promise<void>;
}

interface D2WorkerScope {
  Go: new () => GoRuntime;
  ELK?: new () => unknown;
  elkLayoutSync?: (graph: unknown) => unknown;
  d2?: D2Wasm;
  importScripts(...urls: string[]): void;
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

interface D2WorkerInit {
  type: 'init';
  wasmUrl: string;
  wasmExecUrl: string;
  elkUrl: string;
}

interface D2WorkerRequest {
  type: 'compile' | 'render';
  id: number;
  data: unknown;
}

const scope = self as unknown as D2WorkerScope;
let runtime: Promise<D2Wasm> | undefined;

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

function startElk(): void {
  if (!scope.ELK) return;
  new scope.ELK();
  try {
    // Warms ELK's internal modules, as D2's own loader does.
    scope.elkLayoutSync?.({ id: 'init', children: [], edges: [] });
  } catch {
    // A failed warm-up only costs time on the first ELK layout.
  }
}

async function instantiate(wasmUrl: string, go: GoRuntime): Promise<WebAssembly.Instance> {
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`D2 runtime failed to load (status ${response.status}).`);
  if (response.headers.get('content-type')?.startsWith('application/wasm')) {
    return (await WebAssembly.instantiateStreaming(response, go.importObject)).instance;
  }
  const bytes = await response.arrayBuffer();
  return (await WebAssembly.instantiate(bytes, go.importObject)).instance;
}

async function start(init: D2WorkerInit): Promise<D2Wasm> {
  scope.importScripts(init.wasmExecUrl, init.elkUrl);
  startElk();
  const go = new scope.Go();
  const instance = await instantiate(init.wasmUrl, go);
  // run() settles only when the Go program exits; it registers `d2` synchronously.
  void go.run(instance);
  if (!scope.d2) throw new Error('D2 runtime did not initialize.');
  return scope.d2;
}

function decodeBase64Utf8(base64: string): string {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder().decode(bytes);
}

async function answer(request: D2WorkerRequest): Promise<void> {
  try {
    if (!runtime) throw new Error('D2 runtime was not started.');
    const d2 = await runtime;
    const raw = await d2[request.type](JSON.stringify(request.data));
    const response = JSON.parse(raw) as { data?: unknown; error?: { message?: string } };
    if (response.error) throw new Error(response.error.message ?? 'D2 failed.');
    const data =
      request.type === 'render' ? decodeBase64Utf8(String(response.data)) : response.data;
    scope.postMessage({ id: request.id, ok: true, data });
  } catch (failure) {
    scope.postMessage({ id: request.id, ok: false, error: messageOf(failure) });
  }
}

scope.onmessage = (event: MessageEvent) => {
  const message = event.data as D2WorkerInit | D2WorkerRequest;
  if (message.type === 'init') {
    runtime ??= start(message);
    runtime.then(
      () => scope.postMessage({ type: 'ready' }),
      (failure: unknown) => scope.postMessage({ type: 'init-error', error: messageOf(failure) }),
    );
    return;
  }
  void answer(message);
};
