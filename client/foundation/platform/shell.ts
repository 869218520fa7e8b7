import { invoke } from './invoke';

/** Opens a URL in the system's default handler (the browser, the mail program). */
export async function open(path: string): Promise<void> {
  await invoke('plugin:shell|open', { path });
}
