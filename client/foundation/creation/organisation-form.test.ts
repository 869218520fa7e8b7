import { describe, expect, it } from 'vitest';
import { validate } from '$foundation/auth/forms';
import { cleanBusinessNumber } from './business-number';
import {
  BUSINESS_NUMBER_TOO_LONG,
  cleanMailPrefix,
  CREATE_FAILED,
  creationBody,
  creationResult,
  duplicateOutcome,
  duplicateSearchQuery,
  IDENTICAL_DETAILS,
  logoFileName,
  NAME_TOO_LONG,
  NAME_TOO_SHORT,
  officeWorthSaving,
  organisationNameSchema,
  returnTarget,
  termsUrl
} from './organisation-form';

const address = { streetAddress1: '', city: '', state: '', postalCode: '', country: '' };

describe('the new organisation form', () => {
  it('removes spaces, dashes and dots from business numbers, in the search and the creation', () => {
    expect(cleanBusinessNumber(' 12 345-678.901 ')).toBe('12345678901');
    expect(duplicateSearchQuery('  Acme Builders ', '12 345-678.9').toString()).toBe(
      'name=Acme+Builders&includeUserOrgs=true&businessNumber=123456789'
    );
    expect(duplicateSearchQuery('Acme', ' - . ').has('businessNumber')).toBe(false);
    const body = creationBody({ name: ' Acme ', businessNumber: '12-3.4 5', accountType: 'guest', discipline: 'Roofing', mailPrefix: 'ac' });
    expect(body).toEqual({ name: 'Acme', description: '', businessNumber: '12345', accountType: 'guest', termsVersion: '2026-01' });
  });

  it('sends a host discipline and prefix with the creation when they are set', () => {
    const host = { name: 'Acme', businessNumber: '', accountType: 'host' as const, discipline: 'Roofing', mailPrefix: 'ac-1' };
    expect(creationBody(host)).toMatchObject({ accountType: 'host', discipline: 'Roofing', mailPrefix: 'AC1' });
    expect(creationBody({ ...host, discipline: ' ', mailPrefix: '' })).not.toHaveProperty('discipline');
    expect(cleanMailPrefix('ab-cd efgh ijkl')).toBe('ABCDEFGHIJ');
  });

  it.each([
    [{ name: 'A ', businessNumber: '' }, { name: [NAME_TOO_SHORT] }],
    [{ name: '  ', businessNumber: '' }, { name: [NAME_TOO_SHORT] }],
    [{ name: 'x'.repeat(51), businessNumber: '' }, { name: [NAME_TOO_LONG] }],
    [{ name: ` ${'x'.repeat(50)} `, businessNumber: '' }, null],
    [{ name: 'Acme', businessNumber: '1'.repeat(51) }, { businessNumber: [BUSINESS_NUMBER_TOO_LONG] }],
    // Only what is sent counts: separators do not use up the length.
    [{ name: 'Acme', businessNumber: `${'1'.repeat(50)} - .` }, null]
  ])('checks %j', (values, errors) => {
    expect(validate(organisationNameSchema, values)).toEqual(errors);
  });

  it('reads the duplicate search: matches, none, and a failure counted as none', () => {
    const match = { id: 'o1', name: 'Acme', userIsMember: true };
    expect(duplicateOutcome({ ok: true, body: { success: true, organisations: [match] } })).toEqual({ kind: 'matches', organisations: [match] });
    expect(duplicateOutcome({ ok: true, body: { success: true, organisations: [] } })).toEqual({ kind: 'none', failed: false });
    expect(duplicateOutcome({ ok: false, body: { success: false, error: 'x' } })).toEqual({ kind: 'none', failed: true });
    expect(duplicateOutcome({ ok: true, body: null })).toEqual({ kind: 'none', failed: true });
    expect(duplicateOutcome(null)).toEqual({ kind: 'none', failed: true });
  });

  it.each([
    [409, JSON.stringify({ success: false, error: 'anything' }), { ok: false, message: IDENTICAL_DETAILS }],
    [200, JSON.stringify({ success: true, data: { id: 'abc' } }), { ok: true, id: 'abc' }],
    [200, JSON.stringify({ success: true }), { ok: false, message: CREATE_FAILED }],
    [200, JSON.stringify({ success: false, data: { id: 'abc' } }), { ok: false, message: CREATE_FAILED }],
    [400, JSON.stringify({ success: false, message: 'Invalid account type', error: 'e' }), { ok: false, message: 'Invalid account type' }],
    [400, JSON.stringify({ success: false, error: 'Please accept the terms' }), { ok: false, message: 'Please accept the terms' }],
    [502, 'Bad gateway', { ok: false, message: 'Bad gateway' }],
    [500, '', { ok: false, message: CREATE_FAILED }]
  ])('reads a %i creation reply', (status, text, result) => {
    expect(creationResult(status, text)).toEqual(result);
  });

  it.each([
    ['image/png', 'logo.png'],
    ['image/webp', 'logo.webp'],
    ['image/jpeg', 'logo.jpg'],
    ['', 'logo.jpg']
  ])('names a %j logo %s', (type, name) => {
    expect(logoFileName(type)).toBe(name);
  });

  it('saves the office only with a street, city or country', () => {
    expect(officeWorthSaving({ ...address, state: 'NSW', postalCode: '2000' })).toBe(false);
    expect(officeWorthSaving({ ...address, city: 'Sydney' })).toBe(true);
    expect(officeWorthSaving({ ...address, country: 'Australia' })).toBe(true);
  });

  it('follows only local return paths and links the terms on the website', () => {
    expect(returnTarget(new URLSearchParams('returnTo=/onboarding?step=organisation'))).toBe('/onboarding?step=organisation');
    expect(returnTarget(new URLSearchParams('returnTo=https://evil.example'))).toBeNull();
    expect(returnTarget(new URLSearchParams('returnTo=//evil.example'))).toBeNull();
    expect(returnTarget(new URLSearchParams('returnTo=/javascript:alert(1)'))).toBeNull();
    expect(returnTarget(new URLSearchParams(''))).toBeNull();
    expect(termsUrl({})).toBe('https://ostrel.com/terms');
    expect(termsUrl({ PUBLIC_WEBSITE_URL: 'https://example.test/' })).toBe('https://example.test/terms');
  });
});
