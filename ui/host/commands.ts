// The program's own host commands, typed.
import { transport } from './transport';

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await transport().invoke(cmd, args)) as T;
}

export const readTextFile = (path: string) => invoke<string>('read_text_file', { path });
export const writeTextFile = (path: string, content: string) =>
  invoke<null>('write_text_file', { path, content });
export const writeBinaryFile = (path: string, bytes: number[]) =>
  invoke<null>('write_binary_file', { path, bytes });
export const platformSummary = () => invoke<string>('platform_summary');
export const readCredential = (service: string, account: string) =>
  invoke<string | null>('read_credential', { service, account });
export const writeCredential = (service: string, account: string, secret: string) =>
  invoke<null>('write_credential', { service, account, secret });
export const deleteCredential = (service: string, account: string) =>
  invoke<null>('delete_credential', { service, account });
