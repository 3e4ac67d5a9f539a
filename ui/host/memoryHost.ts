// An in-memory stand-in for the native host, for unit tests that run without a window.
// It answers the same commands with the same result shapes; failures are injectable.
import { dispatchHostEvent } from './events';
import { setTransport, type HostTransport } from './transport';

export interface DialogAnswer {
  dialog: 'open' | 'save' | 'message';
  path?: string;
  button?: string;
  cancel?: boolean;
}

export class MemoryHost implements HostTransport {
  readonly files = new Map<string, string | number[]>();
  readonly credentials = new Map<string, string>();
  readonly dialogAnswers: DialogAnswer[] = [];
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  readonly openedUrls: string[] = [];
  deepLinks: string[] | null = null;
  /** When set, the named command fails with this message. */
  readonly failures = new Map<string, string>();
  private previous: HostTransport | null = null;

  install(): this {
    this.previous = setTransport(this);
    return this;
  }

  uninstall(): void {
    if (this.previous) setTransport(this.previous);
    this.previous = null;
  }

  /** Delivers a host event to the page's listeners, as the native host would. */
  emitFromHost(event: string, payload: unknown): void {
    dispatchHostEvent(event, payload);
  }

  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ cmd, args });
    const failure = this.failures.get(cmd);
    if (failure !== undefined) throw new Error(failure);
    const key = () => `${String(args.service)}\u0000${String(args.account)}`;
    switch (cmd) {
      case 'read_text_file': {
        const content = this.files.get(String(args.path));
        if (content === undefined) throw new Error('No such file or directory (os error 2)');
        if (typeof content !== 'string') throw new Error('stream did not contain valid UTF-8');
        return content;
      }
      case 'write_text_file':
        this.files.set(String(args.path), String(args.content));
        return null;
      case 'write_binary_file':
        this.files.set(String(args.path), [...(args.bytes as number[])]);
        return null;
      case 'platform_summary':
        return 'linux / x86_64';
      case 'read_credential':
        return this.credentials.get(key()) ?? null;
      case 'write_credential':
        this.credentials.set(key(), String(args.secret));
        return null;
      case 'delete_credential':
        this.credentials.delete(key());
        return null;
      case 'dialog:open':
      case 'dialog:save':
      case 'dialog:message': {
        const kind = cmd.slice('dialog:'.length);
        const answer = this.dialogAnswers.shift();
        if (!answer || answer.dialog !== kind || answer.cancel) {
          return kind === 'message' ? 'Cancel' : null;
        }
        return kind === 'message' ? (answer.button ?? '') : (answer.path ?? null);
      }
      case 'event:emit':
        dispatchHostEvent(String(args.event), args.payload ?? null);
        return null;
      case 'deep-link:get-current':
        return this.deepLinks;
      case 'opener:open-url':
        this.openedUrls.push(String(args.url));
        return null;
      case 'app:version':
        return '0.2.5';
      case 'app:identifier':
        return 'com.tallowen.driftlantern';
      default:
        throw new Error(`Command ${cmd} not allowed`);
    }
  }
}
