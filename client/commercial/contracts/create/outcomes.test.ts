import { describe, expect, it, vi } from 'vitest';
import type { Reply } from '$foundation/api/reply';
import type { OrganisationUser } from '../types';
import {
  CREATE_FAILED,
  SETTINGS_CREATED,
  SETTINGS_FAILED,
  USERS_FAILED,
  VALIDATION_FAILED,
  activateSettings,
  createDefaultSettings,
  createUsersSource,
  submitContract
} from './outcomes';

// Bodies are whatever the service sent; the tests give them loosely.
const reply = <T = never>(body: unknown, status = 200): Reply<T> => ({ ok: status < 400, status, body: body as Reply<T>['body'] });
const worked = () => Promise.resolve(reply({ success: true }));
const refused = () => Promise.resolve(reply({ success: false, message: 'No' }, 403));
const thrown = () => Promise.reject(new Error('offline'));

describe('creating the default contract settings', () => {
  it.each([
    ['both work', [worked, worked], { ok: true, message: SETTINGS_CREATED }],
    ['one works', [refused, worked], { ok: true, message: SETTINGS_CREATED }],
    ['one throws, one works', [worked, thrown], { ok: true, message: SETTINGS_CREATED }],
    ['both fail', [refused, thrown], { ok: false, message: SETTINGS_FAILED }]
  ])('%s', async (_name, calls, expected) => {
    expect(await createDefaultSettings(calls)).toEqual(expected);
  });

  it('starts both calls before either answers', async () => {
    const started: string[] = [];
    const pending = (name: string) => () => {
      started.push(name);
      return new Promise<Reply<unknown>>(() => {});
    };
    void createDefaultSettings([pending('types'), pending('statuses')]);
    expect(started).toEqual(['types', 'statuses']);
  });
});

describe('activating the organisation settings', () => {
  it('passes the refusal text on', async () => {
    expect(await activateSettings(() => Promise.resolve(reply({ success: false, message: 'Not allowed' }, 403)))).toEqual({ ok: false, message: 'Not allowed' });
    expect((await activateSettings(worked)).ok).toBe(true);
  });
});

describe('submitting a contract', () => {
  const fallback = (id: string | undefined) => (id ? `/o/p/contracts/${id}/contractdetails?success=created` : '/o/p/contracts/register');

  it.each<[string, () => Promise<Reply<never>>, unknown]>([
    [
      'success goes where the service says',
      () => Promise.resolve(reply({ success: true, redirectTo: '/o/p/contracts/c1/contractdetails?success=created' }) as never),
      { ok: true, redirectTo: '/o/p/contracts/c1/contractdetails?success=created' }
    ],
    [
      'an address off this client is not followed',
      () => Promise.resolve(reply({ success: true, contractId: 'c9', redirectTo: '//evil.example/x' }) as never),
      { ok: true, redirectTo: '/o/p/contracts/c9/contractdetails?success=created' }
    ],
    [
      'a refusal shows its error',
      () => Promise.resolve(reply({ success: false, error: 'Please select a contract type' }, 400) as never),
      { ok: false, message: 'Please select a contract type' }
    ],
    ['a refusal without words', () => Promise.resolve(reply(null, 500) as never), { ok: false, message: VALIDATION_FAILED }],
    ['a thrown request', () => Promise.reject(new TypeError('Failed to fetch')), { ok: false, message: CREATE_FAILED }]
  ])('%s', async (_name, call, expected) => {
    expect(await submitContract(call, fallback)).toEqual(expected);
  });
});

describe('the contracted organisation users', () => {
  const user = (id: string): OrganisationUser => ({ id, userId: `u-${id}`, firstName: 'Ann', lastName: id, email: `${id}@x.example` });

  it('never lets an answer for an earlier organisation land', async () => {
    const answers = new Map<string, (value: Reply<{ data: OrganisationUser[] }>) => void>();
    const signals = new Map<string, AbortSignal>();
    const source = createUsersSource(
      (organisation, signal) =>
        new Promise((resolve) => {
          answers.set(organisation, resolve);
          signals.set(organisation, signal);
        })
    );
    const first = source.load('org-a');
    const second = source.load('org-b');
    expect(signals.get('org-a')?.aborted).toBe(true);
    answers.get('org-b')!(reply({ success: true, data: [user('b1')] }));
    answers.get('org-a')!(reply({ success: true, data: [user('a1')] }));
    expect(await second).toEqual({ kind: 'users', users: [user('b1')] });
    expect(await first).toEqual({ kind: 'stale' });
  });

  it('treats a cancelled request as stale, and a failure of the current one as a failure', async () => {
    const source = createUsersSource((_organisation, signal) =>
      signal.aborted ? Promise.reject(new DOMException('aborted', 'AbortError')) : Promise.reject(new Error('offline'))
    );
    expect(await source.load('org-a')).toEqual({ kind: 'failed', message: USERS_FAILED });
    const refusing = createUsersSource(() => Promise.resolve(reply({ success: false, message: 'Forbidden' }, 403)));
    expect(await refusing.load('org-a')).toEqual({ kind: 'failed', message: 'Forbidden' });
  });

  it('clearing the organisation cancels the request under way', async () => {
    const fetchUsers = vi.fn((_organisation: string, signal: AbortSignal) => new Promise<never>((_resolve, reject) => signal.addEventListener('abort', () => reject(new Error('aborted')))));
    const source = createUsersSource(fetchUsers);
    const pending = source.load('org-a');
    expect(await source.load('')).toEqual({ kind: 'users', users: [] });
    expect(await pending).toEqual({ kind: 'stale' });
    expect(fetchUsers).toHaveBeenCalledTimes(1);
  });
});
