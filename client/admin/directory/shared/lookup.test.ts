import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EmailLookup, LOOKUP_HINTS } from './lookup.svelte';

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

/** A fetch whose replies the test releases one by one; each request records its abort signal. */
function heldFetch() {
  const calls: { path: string; signal: AbortSignal | undefined; answer: (response: Response) => void }[] = [];
  const fetch = vi.fn(
    (path: string, init?: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        const signal = init?.signal ?? undefined;
        signal?.addEventListener('abort', () => reject(new DOMException('Aborted', 'AbortError')));
        calls.push({ path, signal, answer: resolve });
      })
  );
  return { fetch, calls };
}

const FOUND = { success: true, exists: true, alreadyInProject: false, user: { id: 'u1', firstName: 'Ada', lastName: 'Lovelace', jobTitle: 'Engineer' }, organisationMemberships: [{ organisationId: 'o2' }] };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('EmailLookup', () => {
  it('asks for an address-shaped text once typing has paused for 500 ms', async () => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', projectId: 'p1', fetch });
    expect(lookup.hint).toBe(LOOKUP_HINTS.enter);

    lookup.input(' ada@example.com ');
    expect(lookup.state).toBe('looking');
    expect(lookup.hint).toBe(LOOKUP_HINTS.looking);
    await vi.advanceTimersByTimeAsync(499);
    expect(fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(calls[0].path).toBe('/api/directory/lookup-user?email=ada%40example.com&organisationId=o1&projectId=p1');

    calls[0].answer(json(FOUND));
    await vi.waitFor(() => expect(lookup.state).toBe('done'));
    expect(lookup.hint).toBe(LOOKUP_HINTS.exists);
    expect(lookup.result).toMatchObject({ email: 'ada@example.com', exists: true, user: { id: 'u1' }, organisationIds: ['o2'] });
  });

  it.each([
    ['already on the project', { ...FOUND, alreadyInProject: true }, LOOKUP_HINTS.inProject],
    ['someone new', { success: true, exists: false, alreadyInProject: false, user: null }, LOOKUP_HINTS.fresh],
    ['a failed lookup', { success: false, message: 'No' }, LOOKUP_HINTS.fresh]
  ])('says so for %s', async (_, body, hint) => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    lookup.input('ada@example.com');
    await vi.advanceTimersByTimeAsync(500);
    calls[0].answer(json(body, body.success ? 200 : 500));
    await vi.waitFor(() => expect(lookup.state).toBe('done'));
    expect(lookup.hint).toBe(hint);
  });

  it('never asks about text that is not shaped like an address', async () => {
    const { fetch } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    for (const text of ['ada', 'ada@', 'ada@example', 'ada @example.com']) lookup.input(text);
    await vi.advanceTimersByTimeAsync(2000);
    expect(fetch).not.toHaveBeenCalled();
    expect(lookup.state).toBe('idle');
    expect(lookup.hint).toBe(LOOKUP_HINTS.enter);
  });

  it('cancels the waiting lookup on every change, so only the last address is asked about', async () => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    lookup.input('ada@example.co');
    await vi.advanceTimersByTimeAsync(300);
    lookup.input('ada@example.com');
    await vi.advanceTimersByTimeAsync(300);
    expect(fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(200);
    expect(calls.map((call) => new URL(call.path, 'https://x.test').searchParams.get('email'))).toEqual(['ada@example.com']);
  });

  it('drops a running lookup when the address changes, and its late answer never lands', async () => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    lookup.input('ada@example.com');
    await vi.advanceTimersByTimeAsync(500);
    lookup.input('bob@example.com');
    expect(calls[0].signal?.aborted).toBe(true);
    calls[0].answer(json({ ...FOUND, alreadyInProject: true }));
    await vi.advanceTimersByTimeAsync(500);
    calls[1].answer(json({ success: true, exists: false }));
    await vi.waitFor(() => expect(lookup.state).toBe('done'));
    expect(lookup.result).toMatchObject({ email: 'bob@example.com', alreadyInProject: false, exists: false });
  });

  it('clears the previous result when the field becomes empty', async () => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    lookup.input('ada@example.com');
    await vi.advanceTimersByTimeAsync(500);
    calls[0].answer(json(FOUND));
    await vi.waitFor(() => expect(lookup.state).toBe('done'));
    lookup.input('   ');
    expect(lookup.result).toBeNull();
    expect(lookup.state).toBe('idle');
    expect(lookup.hint).toBe(LOOKUP_HINTS.enter);
  });

  it('keeps the result when only spaces around the same address change', async () => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    lookup.input('ada@example.com');
    await vi.advanceTimersByTimeAsync(500);
    calls[0].answer(json(FOUND));
    await vi.waitFor(() => expect(lookup.state).toBe('done'));
    lookup.input('ada@example.com ');
    await vi.advanceTimersByTimeAsync(1000);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(lookup.result?.exists).toBe(true);
  });

  it('cancel() stops a pending lookup without asking', async () => {
    const { fetch } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch });
    lookup.input('ada@example.com');
    lookup.cancel();
    await vi.advanceTimersByTimeAsync(1000);
    expect(fetch).not.toHaveBeenCalled();
    expect(lookup.state).toBe('idle');
  });

  it('asks about the organisation it is moved to', async () => {
    const { fetch, calls } = heldFetch();
    const lookup = new EmailLookup({ organisationId: 'o1', fetch, delay: 10 });
    lookup.organisationId = 'new-org';
    lookup.input('ada@example.com');
    await vi.advanceTimersByTimeAsync(10);
    expect(calls[0].path).toContain('organisationId=new-org');
    expect(calls[0].path).not.toContain('projectId');
  });
});
