import { describe, expect, it } from 'vitest';
import { bulkText, setAllActive, type Switchable } from './activation';

const five: Switchable[] = [
  { id: 'a', isActive: true },
  { id: 'b', isActive: false },
  { id: 'c', isActive: true },
  { id: 'd' },
  { id: 'e', isActive: true }
];

const words = { singular: 'cost type', plural: 'cost types', scope: 'for project' };

describe('setAllActive', () => {
  it.each([
    ['deactivate all with two of five already inactive', false, [], ['a', 'c', 'e'], 0],
    ['activate all (an entry never activated counts as inactive)', true, [], ['b', 'd'], 0],
    ['a refused request is counted', false, ['c'], ['a', 'c', 'e'], 1],
    ['a request that throws is counted', true, ['throw:d'], ['b', 'd'], 1],
    ['every request fails', false, ['a', 'c', 'e'], ['a', 'c', 'e'], 3]
  ])('%s', async (_name, active, failing, expectedSent, expectedFailed) => {
    const sent: string[] = [];
    const outcome = await setAllActive(five, active, async (entry, state) => {
      expect(state).toBe(active);
      sent.push(entry.id);
      if (failing.includes(`throw:${entry.id}`)) throw new Error('network');
      return !failing.includes(entry.id);
    });
    expect(sent).toEqual(expectedSent);
    expect(outcome).toEqual({ sent: expectedSent.length, failed: expectedFailed });
  });

  it('sends the requests at once rather than one after another', async () => {
    let running = 0;
    let most = 0;
    await setAllActive(five, true, async () => {
      running += 1;
      most = Math.max(most, running);
      await Promise.resolve();
      running -= 1;
      return true;
    });
    expect(most).toBe(2);
  });

  it('sends nothing when every entry is already in the state', async () => {
    const outcome = await setAllActive([{ id: 'x', isActive: true }], true, async () => {
      throw new Error('must not be called');
    });
    expect(outcome).toEqual({ sent: 0, failed: 0 });
  });
});

describe('bulkText', () => {
  it.each([
    [true, { sent: 3, failed: 0 }, { ok: true, text: 'All cost types activated for project' }],
    [false, { sent: 3, failed: 0 }, { ok: true, text: 'All cost types deactivated for project' }],
    [true, { sent: 3, failed: 2 }, { ok: false, text: 'Failed to activate 2 cost types' }],
    [false, { sent: 3, failed: 1 }, { ok: false, text: 'Failed to deactivate 1 cost type' }]
  ])('active %s, %o', (active, outcome, expected) => {
    expect(bulkText(words, active, outcome)).toEqual(expected);
  });
});
