// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { invoke } from './commands';
import { listen } from './events';
import { getCurrentDeepLinks, onOpenUrl } from './deepLinks';

type Post = (message: string) => Promise<unknown>;

function installHandler(post: Post | undefined) {
  window.webkit = post ? { messageHandlers: { driftlantern: { postMessage: post } } } : undefined;
}

afterEach(() => {
  window.webkit = undefined;
});

describe('commands over the script bridge', () => {
  test('sends {cmd, args} as JSON text and parses the JSON text of the reply', async () => {
    const post = vi.fn<Post>(async () => '["driftlantern://auth/callback"]');
    installHandler(post);
    expect(await getCurrentDeepLinks()).toEqual(['driftlantern://auth/callback']);
    expect(JSON.parse(post.mock.calls[0][0])).toEqual({ cmd: 'deep-link:get-current', args: {} });
  });

  const cases: [string, Post | undefined, string][] = [
    ['no handler', undefined, 'The desktop host is not available.'],
    ['a missing reply', async () => undefined, 'The host did not answer read_text_file.'],
    [
      'a rejected call',
      async () => Promise.reject(new Error('No such file (os error 2)')),
      'No such file (os error 2)',
    ],
  ];
  test.each(cases)('%s fails the call', async (_name, post, message) => {
    installHandler(post);
    await expect(invoke('read_text_file', { path: '/x' })).rejects.toThrow(message);
  });
});

describe('host events', () => {
  test('reach every listener with the parsed payload until it unlistens', async () => {
    const seen: unknown[] = [];
    const unlisten = await onOpenUrl((urls) => seen.push(urls));
    const other = vi.fn();
    await listen('open-settings', other);

    window.__driftlanternEmit!('deep-link://new-url', '["driftlantern://a"]');
    window.__driftlanternEmit!('open-settings', 'null');
    unlisten();
    window.__driftlanternEmit!('deep-link://new-url', '["driftlantern://b"]');

    expect(seen).toEqual([['driftlantern://a']]);
    expect(other).toHaveBeenCalledWith({ event: 'open-settings', payload: null });
  });

  test('a throwing listener does not keep the event from the others', async () => {
    const after = vi.fn();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await listen('x', () => {
      throw new Error('boom');
    });
    await listen('x', after);
    window.__driftlanternEmit!('x', 'not json');
    expect(after).toHaveBeenCalledWith({ event: 'x', payload: null });
  });
});
