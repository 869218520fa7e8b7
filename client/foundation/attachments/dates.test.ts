import { describe, expect, it } from 'vitest';
import { shownDate } from './dates';

describe('dates in the dialog', () => {
  it.each([
    ['a calendar day, never shifted by the zone', '2026-03-04', '4 Mar 2026'],
    ['an unreadable value as given', 'next week', 'next week'],
    ['nothing', null, ''],
    ['blank text', '  ', '']
  ])('shows %s', (_, value, text) => {
    expect(shownDate(value)).toBe(text);
  });

  it('shows an instant as its local day', () => {
    const instant = '2026-03-04T12:00:00Z';
    const local = new Date(instant);
    const expected = new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'short', year: 'numeric' }).format(local);
    expect(shownDate(instant)).toBe(expected);
    expect(shownDate(instant)).toMatch(/^[45] Mar 2026$/);
  });
});
