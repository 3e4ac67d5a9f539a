import { describe, expect, it } from 'vitest';
import {
  DiagramAbortError,
  DiagramDisposedError,
  DiagramError,
  DiagramInitializeTimeoutError,
  DiagramLimitError,
  DiagramTimeoutError,
  failureMessage,
  renderErrorText,
} from './errors';
import {
  assertNoExternalUrls,
  emptySourceDiagnostics,
  underlyingCompletion,
  withAbort,
  withDeadline,
} from './guards';

const RANGE_MESSAGE = 'timeoutMs must be a positive integer no greater than 60000.';

function busyWait(ms: number): void {
  const until = performance.now() + ms;
  while (performance.now() < until) {
    // starve the event loop, as a synchronous library render does
  }
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('error family', () => {
  it.each([
    [
      new DiagramTimeoutError('d2', 15000),
      'DiagramTimeoutError',
      'Rendering timed out after 15000 ms.',
      ['error', 'RENDER_TIMEOUT', 'Rendering exceeded 15000 ms.'],
    ],
    [
      new DiagramAbortError('mermaid'),
      'DiagramAbortError',
      'Rendering was aborted.',
      ['info', 'RENDER_ABORTED', 'Rendering was aborted.'],
    ],
    [
      new DiagramInitializeTimeoutError('plantuml', 60000),
      'DiagramInitializeTimeoutError',
      'Loading the plantuml runtime exceeded 60000 ms.',
      ['error', 'ENGINE_INITIALIZE_TIMEOUT', 'Loading the plantuml runtime exceeded 60000 ms.'],
    ],
    [
      new DiagramLimitError('graphviz', 'QUEUE_FULL', 'Render queue limit of 16 reached.'),
      'DiagramLimitError',
      'Render queue limit of 16 reached.',
      ['error', 'QUEUE_FULL', 'Render queue limit of 16 reached.'],
    ],
    [
      new DiagramDisposedError('sketchy'),
      'DiagramDisposedError',
      'Diagram Core has been disposed.',
      ['error', 'CORE_DISPOSED', 'Diagram Core has been disposed.'],
    ],
  ])('%s carries its name, message and one diagnostic', (error, name, message, diagnostic) => {
    expect(error).toBeInstanceOf(DiagramError);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe(name);
    expect(error.message).toBe(message);
    const [severity, code, text] = diagnostic;
    expect(error.diagnostics).toEqual([{ severity, code, message: text, engine: error.language }]);
  });

  it('keeps the wrapped library failure as cause', () => {
    const cause = new TypeError('boom');
    expect(new DiagramError('x', 'mermaid', [], cause).cause).toBe(cause);
    expect(new DiagramError('x', 'mermaid').diagnostics).toEqual([]);
  });

  it('renderErrorText prefers diagnostics, then the message, then the value', () => {
    const withMessages = new DiagramError('summary', 'mermaid', [
      { severity: 'error', code: 'A', message: 'first', engine: 'mermaid' },
      { severity: 'error', code: 'B', message: '', engine: 'mermaid' },
      { severity: 'warning', code: 'C', message: 'second', engine: 'mermaid' },
    ]);
    const allEmpty = new DiagramError('summary', 'mermaid', [
      { severity: 'error', code: 'A', message: '', engine: 'mermaid' },
    ]);
    expect(renderErrorText(withMessages)).toBe('first\nsecond');
    expect(renderErrorText(allEmpty)).toBe('');
    expect(renderErrorText(new DiagramError('No renderer registered for x.', 'x'))).toBe(
      'No renderer registered for x.',
    );
    expect(renderErrorText(new RangeError('bad'))).toBe('bad');
    expect(renderErrorText('plain text')).toBe('plain text');
    expect(failureMessage(42)).toBe('42');
    expect(failureMessage({ message: 'from a worker' })).toBe('from a worker');
  });
});

describe('withDeadline', () => {
  it.each([0, -5, 1.5, Number.NaN, 60001, '100', null, undefined])(
    'refuses the time limit %s with a range error',
    async (timeoutMs) => {
      const failure = await withDeadline(Promise.resolve(1), 'mermaid', timeoutMs as number).catch(
        (error: unknown) => error,
      );
      expect(failure).toBeInstanceOf(RangeError);
      expect(failure).not.toBeInstanceOf(DiagramError);
      expect((failure as Error).message).toBe(RANGE_MESSAGE);
    },
  );

  it('accepts exactly 60000', async () => {
    await expect(withDeadline(Promise.resolve('ok'), 'mermaid', 60000)).resolves.toBe('ok');
  });

  it('lets an already aborted signal win over an invalid limit', async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(
      withDeadline(Promise.resolve(1), 'd2', 0, controller.signal),
    ).rejects.toBeInstanceOf(DiagramAbortError);
  });

  it('turns a success that overran a starved timer into a timeout', async () => {
    const work = deferred<string>();
    const guarded = withDeadline(work.promise, 'mermaid', 20);
    busyWait(21);
    work.resolve('late value');
    const failure = await guarded.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(DiagramTimeoutError);
    expect((failure as DiagramTimeoutError).message).toBe('Rendering timed out after 20 ms.');
  });

  it('turns a failure that overran into a timeout, but passes one within the limit unchanged', async () => {
    const late = deferred<string>();
    const guardedLate = withDeadline(late.promise, 'graphviz', 20);
    busyWait(21);
    late.reject(new Error('library'));
    await expect(guardedLate).rejects.toBeInstanceOf(DiagramTimeoutError);

    const own = new DiagramError('Invalid', 'mermaid', [
      { severity: 'error', code: 'MERMAID_PARSE_ERROR', message: 'Parse error', engine: 'mermaid' },
    ]);
    await expect(withDeadline(Promise.reject(own), 'mermaid', 1000)).rejects.toBe(own);
  });

  it('times out by the timer while the work runs on, and exposes when it really ends', async () => {
    const work = deferred<string>();
    const guarded = withDeadline(work.promise, 'd2', 10);
    await expect(guarded).rejects.toBeInstanceOf(DiagramTimeoutError);
    let ended = false;
    void underlyingCompletion(guarded)!.then(() => (ended = true));
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(ended).toBe(false);
    work.reject(new Error('late failure is dropped'));
    await underlyingCompletion(guarded);
    expect(ended).toBe(true);
    expect(underlyingCompletion(Promise.resolve())).toBeUndefined();
  });

  it('fails with an abort when the signal fires, and removes its listener and timer', async () => {
    const controller = new AbortController();
    const signal = controller.signal;
    let listeners = 0;
    const add = signal.addEventListener.bind(signal);
    const remove = signal.removeEventListener.bind(signal);
    signal.addEventListener = ((...args: Parameters<typeof add>) => {
      listeners++;
      add(...args);
    }) as typeof add;
    signal.removeEventListener = ((...args: Parameters<typeof remove>) => {
      listeners--;
      remove(...args);
    }) as typeof remove;

    await expect(withDeadline(Promise.resolve(1), 'mermaid', 1000, signal)).resolves.toBe(1);
    expect(listeners).toBe(0);

    const pending = withDeadline(new Promise(() => {}), 'mermaid', 1000, signal);
    controller.abort();
    await expect(pending).rejects.toBeInstanceOf(DiagramAbortError);
    expect(listeners).toBe(0);
  });
});

describe('withAbort', () => {
  it('passes the work through, or fails with an abort first', async () => {
    const work = Promise.resolve('value');
    expect(withAbort(work, 'mermaid')).toBe(work);

    const aborted = new AbortController();
    aborted.abort();
    await expect(withAbort(work, 'mermaid', aborted.signal)).rejects.toBeInstanceOf(
      DiagramAbortError,
    );

    const later = new AbortController();
    const slow = deferred<string>();
    const joined = withAbort(slow.promise, 'mermaid', later.signal);
    later.abort();
    await expect(joined).rejects.toBeInstanceOf(DiagramAbortError);
    slow.resolve('still delivered to others');
    await expect(slow.promise).resolves.toBe('still delivered to others');

    const failure = new Error('engine');
    await expect(
      withAbort(Promise.reject(failure), 'mermaid', new AbortController().signal),
    ).rejects.toBe(failure);
  });
});

describe('assertNoExternalUrls', () => {
  const blockedMessage = (shown: string) =>
    `External URLs are disabled by default for local-first rendering (found "${shown}").`;
  const url80 = `https://example.com/${'a'.repeat(60)}`;
  const url81 = `${url80}b`;

  it.each([
    // Only white space, quotes, angle brackets and ")" end a URL: "]" is kept.
    ['graph TD\n  A[see https://example.com/x] --> B', 'https://example.com/x]'],
    ['%% comment: http://intranet.local/img.png\ngraph TD', 'http://intranet.local/img.png'],
    ['<img src="HTTP://Example.com/a">', 'HTTP://Example.com/a'],
    ['A -> B: (ftp://host/file) ok', 'ftp://host/file'],
    ['image: //a.b', '//a.b'],
    ['first //cdn.example.org then https://later.example.com', '//cdn.example.org'],
    [url80, url80],
    [url81, `${url81.slice(0, 77)}…`],
  ])('refuses %j', (source, shown) => {
    let thrown: unknown;
    try {
      assertNoExternalUrls(source, 'mermaid');
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(DiagramError);
    expect((thrown as DiagramError).message).toBe(blockedMessage(shown));
    expect((thrown as DiagramError).diagnostics).toEqual([
      {
        severity: 'error',
        code: 'EXTERNAL_RESOURCE_BLOCKED',
        message: blockedMessage(shown),
        engine: 'mermaid',
      },
    ]);
  });

  it.each([
    ['// a.b'],
    ['// just a comment'],
    ['contact mailto:someone@example.com'],
    ['A -> B: version 1.2.3'],
  ])('lets %j through', (source) => {
    expect(() => assertNoExternalUrls(source, 'mermaid')).not.toThrow();
  });

  it('is switched off only by exactly true', () => {
    expect(() => assertNoExternalUrls('https://x.y', 'd2', true)).not.toThrow();
    expect(() => assertNoExternalUrls('https://x.y', 'd2', 'true')).toThrow(DiagramError);
    expect(() => assertNoExternalUrls('https://x.y', 'd2', 1)).toThrow(DiagramError);
  });
});

describe('emptySourceDiagnostics', () => {
  it.each([[''], [' \t\r\n'], ['\u00a0\u2003\ufeff\v\f'], ['\u2028\u3000']])(
    'reports %j as empty',
    (source) => {
      expect(emptySourceDiagnostics(source, 'plantuml')).toEqual([
        {
          severity: 'error',
          code: 'EMPTY_SOURCE',
          message: 'Diagram source is empty.',
          engine: 'plantuml',
        },
      ]);
    },
  );

  it('finds nothing to report in real source', () => {
    expect(emptySourceDiagnostics('\ufeff a -> b ', 'd2')).toEqual([]);
  });
});
