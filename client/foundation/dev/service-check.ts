// Checks the desktop tests run inside the real host against a real ostrel-service: sign-in, a
// stored file's round trip and the session surviving a restart, all through the client's own
// request helper, so every request crosses the host's HTTP channel.

import { apiFetch } from '$foundation/api/fetch';
import { signedInEmail } from '$foundation/api/storage-check';
import { storageFileUrl, uploadToStorage } from '$foundation/api/storage';
import { invoke } from '$foundation/platform/invoke';
import { runChecks, type CheckResult } from './checks';

export const REPORT_EVENT = 'ostrel-test://service-checks';

function expect(condition: boolean, detail: string): string {
  if (!condition) throw new Error(detail);
  return detail;
}

async function signIn(email: string, password: string): Promise<string> {
  const response = await apiFetch('/api/auth/login', {
    method: 'POST',
    body: JSON.stringify({ email, password, returnTo: '/' })
  });
  const body = (await response.json()) as { success?: boolean; error?: string };
  return expect(response.ok && body.success === true, `sign-in answered ${response.status} ${body.error ?? ''}`);
}

async function storedFileRoundTrip(): Promise<string> {
  const bytes = new TextEncoder().encode('Site diary, 16 December: concrete pour on level 3.');
  const stored = await uploadToStorage(new File([bytes], 'diary note.txt', { type: 'text/plain' }), 'uploads/');
  const response = await apiFetch(storageFileUrl(stored.key, 'preview'));
  expect(response.ok, `reading the file back answered ${response.status}`);
  const back = new Uint8Array(await response.arrayBuffer());
  expect(back.length === bytes.length && back.every((byte, i) => byte === bytes[i]), 'the bytes came back unchanged');
  return `stored ${stored.key} (${stored.size} bytes) and read it back`;
}

export async function runServiceChecks(params: URLSearchParams): Promise<CheckResult[]> {
  const email = params.get('email') ?? '';
  const phase = params.get('phase') ?? 'first';
  if (phase === 'first') {
    return runChecks({
      'signed out at first': async () => expect((await signedInEmail()) === null, 'no session yet'),
      'sign in through the channel': () => signIn(email, params.get('password') ?? ''),
      'the session works': async () => expect((await signedInEmail()) === email, `signed in as ${email}`),
      'stored file round trip': storedFileRoundTrip
    });
  }
  return runChecks({
    'still signed in after a restart': async () =>
      expect((await signedInEmail()) === email, `signed in as ${email} from the cookie jar`)
  });
}

export async function reportServiceChecks(phase: string, results: CheckResult[]): Promise<void> {
  await invoke('plugin:event|emit', { event: REPORT_EVENT, payload: { phase, results } });
}
