import { describe, expect, it } from 'vitest';
import { DiagramAbortError, DiagramLimitError, DiagramTimeoutError } from './errors';
import { withDeadline } from './guards';
import { RenderScheduler } from './renderScheduler';

function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe('RenderScheduler', () => {
  it('runs one operation per language at a time, in arrival order', async () => {
    const scheduler = new RenderScheduler(16);
    const order: string[] = [];
    const gate = deferred();
    const first = scheduler.schedule('mermaid', async () => {
      order.push('m1 start');
      await gate.promise;
      order.push('m1 end');
      return 'm1';
    });
    const second = scheduler.schedule('mermaid', async () => {
      order.push('m2');
      return 'm2';
    });
    const other = scheduler.schedule('d2', async () => {
      order.push('d2');
      return 'd2';
    });
    await other;
    expect(order).toEqual(['m1 start', 'd2']);
    gate.resolve();
    expect((await first).value).toBe('m1');
    expect((await second).value).toBe('m2');
    expect(order).toEqual(['m1 start', 'd2', 'm1 end', 'm2']);
  });

  it('holds 16 waiting behind the running one and refuses the 17th of that language', async () => {
    const scheduler = new RenderScheduler(16);
    const gate = deferred();
    const running = scheduler.schedule('mermaid', () => gate.promise);
    await sleep(0); // the first entry leaves the list when it starts
    const waiting = Array.from({ length: 16 }, (_, i) =>
      scheduler.schedule('mermaid', async () => i),
    );
    const refused = await scheduler
      .schedule('mermaid', async () => 'never')
      .catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(DiagramLimitError);
    expect((refused as DiagramLimitError).message).toBe('Render queue limit of 16 reached.');
    expect((refused as DiagramLimitError).diagnostics[0].code).toBe('QUEUE_FULL');
    await expect(scheduler.schedule('graphviz', async () => 'ok')).resolves.toMatchObject({
      value: 'ok',
    });
    gate.resolve();
    await running;
    expect((await Promise.all(waiting)).map((answer) => answer.value)).toEqual(
      Array.from({ length: 16 }, (_, i) => i),
    );
  });

  it('holds the language until timed-out work settles, and counts that wait as queue time', async () => {
    const scheduler = new RenderScheduler(16);
    const work = deferred<string>();
    const timedOut = scheduler.schedule('plantuml', () =>
      withDeadline(work.promise, 'plantuml', 20),
    );
    let secondStarted = false;
    const second = scheduler.schedule('plantuml', async () => {
      secondStarted = true;
      return 'second';
    });
    await expect(timedOut).rejects.toBeInstanceOf(DiagramTimeoutError);
    await sleep(40);
    expect(secondStarted).toBe(false);
    work.resolve('late');
    const answer = await second;
    expect(answer.value).toBe('second');
    expect(answer.queueTimeMs).toBeGreaterThanOrEqual(55);
  });

  it('gives up on work that never settles after the grace period', async () => {
    const scheduler = new RenderScheduler(16, { staleWorkGraceMs: 30 });
    const never = new Promise<string>(() => {});
    const hung = scheduler.schedule('d2', () => withDeadline(never, 'd2', 10));
    const next = scheduler.schedule('d2', async () => 'next');
    await expect(hung).rejects.toBeInstanceOf(DiagramTimeoutError);
    const answer = await next;
    expect(answer.value).toBe('next');
    expect(answer.queueTimeMs).toBeGreaterThanOrEqual(35);
  });

  it('skips an entry aborted while waiting and passes failures on unchanged', async () => {
    const scheduler = new RenderScheduler(16);
    const gate = deferred();
    const controller = new AbortController();
    const failure = new Error('engine failed');
    let abortedRan = false;
    const first = scheduler.schedule('mermaid', async () => {
      await gate.promise;
      throw failure;
    });
    const aborted = scheduler.schedule(
      'mermaid',
      async () => {
        abortedRan = true;
      },
      controller.signal,
    );
    const last = scheduler.schedule('mermaid', async () => 'last');
    controller.abort();
    gate.resolve();
    await expect(first).rejects.toBe(failure);
    await expect(aborted).rejects.toBeInstanceOf(DiagramAbortError);
    await expect(last).resolves.toMatchObject({ value: 'last' });
    expect(abortedRan).toBe(false);

    const alreadyAborted = new AbortController();
    alreadyAborted.abort();
    await expect(
      scheduler.schedule('mermaid', async () => 1, alreadyAborted.signal),
    ).rejects.toBeInstanceOf(DiagramAbortError);
  });

  it('dispose rejects the waiting entries and waits for the running turn', async () => {
    const scheduler = new RenderScheduler(16);
    const gate = deferred();
    let runningEnded = false;
    const running = scheduler.schedule('mermaid', async () => {
      await gate.promise;
      runningEnded = true;
      return 'done';
    });
    await sleep(0);
    const waiting = scheduler.schedule('mermaid', async () => 'never');
    const error = new Error('Diagram Core disposed.');
    const disposed = scheduler.dispose(error);
    await expect(waiting).rejects.toBe(error);
    gate.resolve();
    await disposed;
    expect(runningEnded).toBe(true);
    await expect(running).resolves.toMatchObject({ value: 'done' });
  });

  it('picks up entries scheduled after a clear while the old loop still runs', async () => {
    const scheduler = new RenderScheduler(16);
    const gate = deferred();
    const running = scheduler.schedule('mermaid', () => gate.promise.then(() => 'first'));
    await sleep(0);
    scheduler.clear(new Error('cleared'));
    const later = scheduler.schedule('mermaid', async () => 'later');
    gate.resolve();
    await expect(running).resolves.toMatchObject({ value: 'first' });
    await expect(later).resolves.toMatchObject({ value: 'later' });
  });
});
