import { describe, expect, it } from 'vitest';
import { profileCompleteness, showsProfileCard } from './profile';

describe('profileCompleteness', () => {
  it.each([
    [{}, 0, ['First name', 'Last name', 'Phone number', 'Date of birth']],
    [{ firstName: 'Nadia' }, 25, ['Last name', 'Phone number', 'Date of birth']],
    [{ firstName: 'Nadia', lastName: 'Okafor', phoneNumber: '0400 000 000' }, 75, ['Date of birth']],
    [{ firstName: 'Nadia', lastName: 'Okafor', phoneNumber: '0400', dateOfBirth: '1990-01-31' }, 100, []],
    // Blank and non-string values do not count as filled.
    [{ firstName: '   ', lastName: null, phoneNumber: '', dateOfBirth: 19900131 }, 0, ['First name', 'Last name', 'Phone number', 'Date of birth']]
  ])('%j is %i%% complete', (user, percent, missing) => {
    expect(profileCompleteness(user as never)).toEqual({ percent, missing });
  });

  it('treats a missing user as empty', () => {
    expect(profileCompleteness(null).percent).toBe(0);
  });
});

describe('showsProfileCard', () => {
  const partial = { id: 'u', email: 'a@b.c', firstName: 'Nadia' };
  const complete = { ...partial, lastName: 'Okafor', phoneNumber: '1', dateOfBirth: '1990-01-01' };

  it.each([
    ['incomplete, not dismissed', partial, false, true],
    ['incomplete, preference absent', partial, undefined, true],
    ['incomplete, dismissed', partial, true, false],
    ['complete', complete, false, false],
    ['no user', null, false, false]
  ])('%s', (_name, user, dismissed, expected) => {
    expect(showsProfileCard(user, dismissed)).toBe(expected);
  });
});
