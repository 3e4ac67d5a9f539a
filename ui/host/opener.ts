// Hands a URL to the system's default handler (browser, mail program).
import { invoke } from './commands';

export const openUrl = (url: string) => invoke<null>('opener:open-url', { url });
