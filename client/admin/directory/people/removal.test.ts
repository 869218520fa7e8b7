import { describe, expect, it, vi } from 'vitest';
import type { Reply } from '../shared/api';
import { removalMessage, removePeople } from './removal';

const reply = (ok: boolean, body: Reply<unknown>['body'] = { success: ok }): Reply<unknown> => ({ ok, status: ok ? 200 : 500, body });

describe('removing people', () => {
  it('sends one request per person, all before any answer', async () => {
    const answers: ((value: Reply<unknown>) => void)[] = [];
    const remove = vi.fn(() => new Promise<Reply<unknown>>((resolve) => answers.push(resolve)));
    const done = removePeople('p1', ['u1', 'u2', 'u3'], remove);
    expect(remove.mock.calls).toEqual([
      ['p1', 'u1'],
      ['p1', 'u2'],
      ['p1', 'u3']
    ]);
    answers.forEach((answer) => answer(reply(true)));
    expect(await done).toEqual({ removed: ['u1', 'u2', 'u3'], failed: [] });
  });

  it('sorts out who went and who did not: refusals, "success: false", network failures', async () => {
    const remove = vi.fn(async (_project: string, userId: string) => {
      if (userId === 'u2') return reply(false, { message: 'Forbidden' });
      if (userId === 'u3') return reply(true, { success: false });
      if (userId === 'u4') throw new TypeError('Network down');
      return reply(true, null);
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const outcome = await removePeople('p1', ['u1', 'u2', 'u3', 'u4'], remove);
    expect(outcome).toEqual({ removed: ['u1'], failed: ['u2', 'u3', 'u4'] });
    expect(removalMessage(outcome)).toEqual({ kind: 'error', text: 'Failed to delete users' });
  });

  it.each([
    [['u1'], 'User removed from project'],
    [['u1', 'u2'], 'Users removed from project']
  ])('says how many went: %j', (removed, text) => {
    expect(removalMessage({ removed, failed: [] })).toEqual({ kind: 'success', text });
  });
});
