import { afterEach, describe, expect, it } from 'vitest';
import type { DirectoryPerson } from './api';
import {
  avatarUrl,
  displayName,
  formatJoined,
  inductionLabel,
  inductionTone,
  initials,
  membershipBadge,
  personInductionStatus,
  searchTexts,
  templateName,
  userIdOfEvent
} from './people';

const person = (fields: Partial<DirectoryPerson>): DirectoryPerson => ({ id: 'u1', ...fields });

afterEach(() => {
  delete (globalThis as Record<string, unknown>).__OSTREL__;
});

describe('a person’s name and initials', () => {
  it.each([
    ['both names', { firstName: 'Ada', lastName: 'Lovelace' }, 'Ada Lovelace', 'AL'],
    ['first name only', { firstName: 'Ada' }, 'Ada', 'A'],
    ['last name only', { lastName: 'lovelace' }, 'lovelace', 'L'],
    ['names with spaces around', { firstName: '  ada ', lastName: ' byron  ' }, 'ada byron', 'AB'],
    ['no names', {}, 'Unknown', 'QZ'],
    ['blank names', { firstName: '  ', lastName: null }, 'Unknown', 'QZ'],
    ['a name starting outside the basic plane', { firstName: '𝒜da', lastName: 'Émile' }, '𝒜da Émile', '𝒜É']
  ])('%s', (_, fields, name, letters) => {
    expect(displayName(person(fields))).toBe(name);
    expect(initials(person(fields))).toBe(letters);
  });
});

describe('a person’s picture', () => {
  it.each([
    ['a stored picture', { avatarStorageKey: 'avatars/u1.png' }, '/api/settings/account/profile/avatar/avatars%2Fu1.png'],
    ['the stored picture before a given URL', { avatarStorageKey: 'k.png', avatarUrl: 'https://cdn.example/x.png' }, '/api/settings/account/profile/avatar/k.png'],
    ['a key that tries to climb out', { avatarStorageKey: '../../layout' }, '/api/settings/account/profile/avatar/..%2F..%2Flayout'],
    ['a service path', { avatarUrl: '/api/users/u1/avatar' }, '/api/users/u1/avatar'],
    ['an outside URL', { avatarUrl: 'https://cdn.example/x.png' }, 'https://cdn.example/x.png'],
    ['nothing', { avatarUrl: '  ' }, null]
  ])('in the browser: %s', (_, fields, expected) => {
    expect(avatarUrl(person(fields))).toBe(expected);
  });

  it('on the desktop puts the service origin before service paths only', () => {
    (globalThis as Record<string, unknown>).__OSTREL__ = { serviceOrigin: 'https://service.test/' };
    expect(avatarUrl(person({ avatarUrl: '/api/users/u1/avatar' }))).toBe('https://service.test/api/users/u1/avatar');
    expect(avatarUrl(person({ avatarStorageKey: 'a.png' }))).toBe('https://service.test/api/settings/account/profile/avatar/a.png');
    expect(avatarUrl(person({ avatarUrl: 'https://cdn.example/x.png' }))).toBe('https://cdn.example/x.png');
  });
});

describe('badges and labels', () => {
  it.each([
    ['pending', 'Pending Org Approval'],
    ['unaffiliated', 'Unaffiliated'],
    ['active', null],
    [null, null]
  ])('membership %s shows %s', (status, badge) => {
    expect(membershipBadge(status)).toBe(badge);
  });

  it('names the template, or says there is none', () => {
    expect(templateName(person({ permissionTemplateName: 'Site Manager' }))).toBe('Site Manager');
    expect(templateName(person({ permissionTemplateName: ' ' }))).toBe('No template');
  });

  it.each([
    ['approved', 'Inducted', 'green'],
    ['pre_approved', 'Pre-Approved', 'emerald'],
    ['awaiting_approval', 'Awaiting Approval', 'amber'],
    ['awaiting_induction', 'Awaiting Induction', 'amber'],
    ['test_failed', 'Test Failed', 'red'],
    ['rejected', 'Rejected', 'red'],
    ['invalidated', 'Invalidated', 'grey'],
    ['deactivated', 'Deactivated', 'grey'],
    ['on_hold', 'on_hold', 'grey'],
    ['toString', 'toString', 'grey']
  ])('induction status %s reads %s in %s', (status, label, tone) => {
    expect(inductionLabel(status)).toBe(label);
    expect(inductionTone(status)).toBe(tone);
  });

  it('takes a person’s induction status from their membership; workers are inducted', () => {
    const statuses = { m1: { status: 'awaiting_induction' } };
    expect(personInductionStatus(person({ organisationUserId: 'm1' }), statuses)).toBe('awaiting_induction');
    expect(personInductionStatus(person({ organisationUserId: 'm2' }), statuses)).toBeNull();
    expect(personInductionStatus(person({}), statuses)).toBeNull();
    expect(personInductionStatus(person({ isInductionWorker: true }), {})).toBe('approved');
  });
});

describe('the joined date', () => {
  const environment = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
  const zone = environment.TZ;
  afterEach(() => {
    environment.TZ = zone;
  });

  it.each(['Australia/Sydney', 'America/Los_Angeles'])('reads as the calendar day in %s', (timeZone) => {
    environment.TZ = timeZone;
    expect(formatJoined('2026-03-03')).toBe('3 Mar 2026');
    expect(formatJoined('2026-03-03T23:30:00')).toBe('3 Mar 2026');
    expect(formatJoined(new Date(2026, 2, 3, 0, 15).toISOString())).toBe('3 Mar 2026');
  });

  it.each([
    ['', ''],
    ['2026-02-30', ''],
    ['not a date', ''],
    [null, '']
  ])('%j reads %j', (value, expected) => {
    expect(formatJoined(value)).toBe(expected);
  });
});

describe('the people search', () => {
  it('looks through names, e-mail, organisation, job title and template', () => {
    const texts = searchTexts(
      person({
        firstName: 'Ada',
        lastName: 'Lovelace',
        email: 'ada@example.com',
        jobTitle: 'Engineer',
        organisation: { name: 'Analytical Ltd' },
        permissionTemplateName: 'Site Manager'
      })
    );
    expect(texts).toEqual(['Ada Lovelace', 'ada@example.com', 'Ada', 'Lovelace', 'Analytical Ltd', 'Engineer', 'Site Manager']);
  });
});

describe('the view-user event', () => {
  it.each([
    ['an id', 'u7', 'u7'],
    ['a numeric id', 7, '7'],
    ['an object with userId', { userId: 'u8' }, 'u8'],
    ['an object with id', { id: 'u9' }, 'u9'],
    ['nothing', null, null],
    ['an empty id', '', null]
  ])('reads %s', (_, detail, expected) => {
    expect(userIdOfEvent(new CustomEvent('view-user', { detail }))).toBe(expected);
  });
});
