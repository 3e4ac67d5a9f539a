import { describe, expect, it } from 'vitest';
import { LazyRuntime } from './lazyRuntime';

describe('LazyRuntime', () => {
  it('shares one load, forgets a failed one, and starts afresh after reset', async () => {
    let calls = 0;
    const runtime = new LazyRuntime(async () => {
      calls++;
      if (calls === 1) throw new Error('network of one');
      return { instance: calls };
    });
    expect(runtime.peek()).toBeUndefined();

    const [a, b] = await Promise.allSettled([runtime.load(), runtime.load()]);
    expect(calls).toBe(1);
    expect(a).toMatchObject({ status: 'rejected', reason: { message: 'network of one' } });
    expect(b.status).toBe('rejected');
    expect(runtime.peek()).toBeUndefined();

    const first = await runtime.load();
    expect(await runtime.load()).toBe(first);
    expect(runtime.peek()).toBeDefined();
    expect(calls).toBe(2);

    runtime.reset();
    expect(runtime.peek()).toBeUndefined();
    expect(await runtime.load()).not.toBe(first);
    expect(calls).toBe(3);
  });

  it('a load that fails after a reset does not forget the newer load', async () => {
    let failFirst!: (error: Error) => void;
    let calls = 0;
    const runtime = new LazyRuntime(
      () =>
        new Promise<string>((resolve, reject) => {
          calls++;
          if (calls === 1) failFirst = reject;
          else resolve('second');
        }),
    );
    const stale = runtime.load();
    await Promise.resolve();
    runtime.reset();
    const fresh = runtime.load();
    failFirst(new Error('late failure'));
    await expect(stale).rejects.toThrow('late failure');
    expect(runtime.peek()).toBe(fresh);
    await expect(fresh).resolves.toBe('second');
  });
});
