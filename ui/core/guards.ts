import {
  DIAGNOSTIC_CODES,
  DIAGNOSTIC_MESSAGES,
  DiagramAbortError,
  DiagramError,
  DiagramTimeoutError,
  createDiagnostic,
  type DiagramDiagnostic,
} from './errors';

/** Upper bound of every time limit in the core. */
export const MAX_TIMEOUT_MS = 60000;

// The settled-either-way completion of the work behind each guarded promise. A side
// table keyed by the promise keeps the promise itself a plain Promise.
const underlyingCompletions = new WeakMap<Promise<unknown>, Promise<void>>();

export function isValidTimeout(value: unknown): boolean {
  return (
    typeof value === 'number' && Number.isSafeInteger(value) && value > 0 && value <= MAX_TIMEOUT_MS
  );
}

function settledQuietly(work: Promise<unknown>): Promise<void> {
  return work.then(
    () => undefined,
    () => undefined,
  );
}

/**
 * The completion of the work behind a promise made by withDeadline: settles (always
 * successfully) when that work settles. Undefined for any other promise.
 */
export function underlyingCompletion(guarded: Promise<unknown>): Promise<void> | undefined {
  return underlyingCompletions.get(guarded);
}

/**
 * Lets a promise that merely forwards a guarded one (for example an engine wrapper that
 * first loads its module) expose the completion of the work behind it.
 */
export function attachUnderlyingCompletion<T>(
  promise: Promise<T>,
  completion: Promise<void>,
): Promise<T> {
  underlyingCompletions.set(promise, completion);
  return promise;
}

/**
 * Bounds `work` in time and lets `signal` abandon it. The work itself is never stopped:
 * its late outcome is dropped and only underlyingCompletion observes its end.
 */
export function withDeadline<T>(
  work: PromiseLike<T> | T,
  language: string,
  timeoutMs: number,
  signal?: AbortSignal,
): Promise<T> {
  const workPromise = Promise.resolve(work);
  const completion = settledQuietly(workPromise);
  const guarded = raceDeadline(workPromise, language, timeoutMs, signal);
  return attachUnderlyingCompletion(guarded, completion);
}

function raceDeadline<T>(
  work: Promise<T>,
  language: string,
  timeoutMs: number,
  signal: AbortSignal | undefined,
): Promise<T> {
  // An aborted signal wins even over a misuse of the time limit.
  if (signal?.aborted) return Promise.reject(new DiagramAbortError(language));
  if (!isValidTimeout(timeoutMs)) {
    return Promise.reject(
      new RangeError(`timeoutMs must be a positive integer no greater than ${MAX_TIMEOUT_MS}.`),
    );
  }

  return new Promise<T>((resolve, reject) => {
    const start = performance.now();
    let settled = false;
    const settle = (apply: () => void): void => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      signal?.removeEventListener('abort', onAbort);
      apply();
    };
    const onAbort = (): void => settle(() => reject(new DiagramAbortError(language)));
    const timer = setTimeout(
      () => settle(() => reject(new DiagramTimeoutError(language, timeoutMs))),
      timeoutMs,
    );
    signal?.addEventListener('abort', onAbort, { once: true });

    // Work that ran synchronously past the limit starves the timer; the clock still tells.
    const overran = (): boolean => performance.now() - start > timeoutMs;
    work.then(
      (value) =>
        settle(() =>
          overran() ? reject(new DiagramTimeoutError(language, timeoutMs)) : resolve(value),
        ),
      (failure: unknown) =>
        settle(() => reject(overran() ? new DiagramTimeoutError(language, timeoutMs) : failure)),
    );
  });
}

/** The work's outcome, or an abort failure when the signal fires first; no time limit. */
export function withAbort<T>(work: Promise<T>, language: string, signal?: AbortSignal): Promise<T> {
  if (!signal) return work;
  if (signal.aborted) return Promise.reject(new DiagramAbortError(language));
  return new Promise<T>((resolve, reject) => {
    const onAbort = (): void => reject(new DiagramAbortError(language));
    signal.addEventListener('abort', onAbort, { once: true });
    work.then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (failure: unknown) => {
        signal.removeEventListener('abort', onAbort);
        reject(failure);
      },
    );
  });
}

// Either a URL with a scheme, or a scheme-relative host ("//name.tld"). One regular
// expression so that the leftmost match of either form wins.
const EXTERNAL_URL = /[a-z][a-z0-9+.-]*:\/\/[^\s"'<>)]+|\/\/[a-z0-9-]+(?:\.[a-z0-9-]+)+/i;
const SHOWN_URL_MAX = 80;
const SHOWN_URL_KEEP = 77;

/** Refuses source that refers to anything outside the machine, unless `allow` is exactly true. */
export function assertNoExternalUrls(source: string, language: string, allow?: unknown): void {
  if (allow === true) return;
  const match = EXTERNAL_URL.exec(source);
  if (!match) return;
  const found = match[0];
  const shown = found.length > SHOWN_URL_MAX ? `${found.slice(0, SHOWN_URL_KEEP)}…` : found;
  const message = `External URLs are disabled by default for local-first rendering (found "${shown}").`;
  throw new DiagramError(message, language, [
    createDiagnostic(DIAGNOSTIC_CODES.EXTERNAL_RESOURCE_BLOCKED, message, language),
  ]);
}

/** One EMPTY_SOURCE diagnostic when nothing but Unicode white space (or a BOM) is left. */
export function emptySourceDiagnostics(source: string, language: string): DiagramDiagnostic[] {
  // String#trim strips WhiteSpace and LineTerminator, which include U+FEFF and every Zs.
  if (source.trim() !== '') return [];
  return [
    createDiagnostic(DIAGNOSTIC_CODES.EMPTY_SOURCE, DIAGNOSTIC_MESSAGES.EMPTY_SOURCE, language),
  ];
}
