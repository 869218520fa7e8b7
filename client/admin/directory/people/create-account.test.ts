import { describe, expect, it } from 'vitest';
import type { LookupResult } from '../shared/lookup.svelte';
import { ACCOUNT_TEXTS, EMPTY_ACCOUNT, accountBody, accountOutcome, canSubmitAccount, prefillFromLookup, validateAccount, type AccountForm } from './create-account';

const filled: AccountForm = { email: 'ada@example.com', firstName: 'Ada', lastName: '', jobTitle: '', organisationId: 'o2', templateId: 't1' };

describe('the Create Account rules', () => {
  it.each([
    ['a complete form', {}, {}],
    ['no e-mail', { email: ' ' }, { email: ACCOUNT_TEXTS.emailRequired }],
    ['an e-mail without a domain', { email: 'ada@example' }, { email: ACCOUNT_TEXTS.emailInvalid }],
    ['an e-mail over 255 characters', { email: `${'a'.repeat(250)}@example.com` }, { email: ACCOUNT_TEXTS.emailTooLong }],
    ['no first name', { firstName: '' }, { firstName: ACCOUNT_TEXTS.firstNameRequired }],
    ['a first name over 100 characters', { firstName: 'x'.repeat(101) }, { firstName: ACCOUNT_TEXTS.firstNameTooLong }],
    ['long last name and job title', { lastName: 'x'.repeat(101), jobTitle: 'y'.repeat(101) }, { lastName: ACCOUNT_TEXTS.lastNameTooLong, jobTitle: ACCOUNT_TEXTS.jobTitleTooLong }],
    ['no organisation', { organisationId: '' }, { organisationId: 'Organisation is required' }],
    ['no template', { templateId: '' }, { templateId: 'Permission template is required' }]
  ])('%s', (_, change, errors) => {
    expect(validateAccount({ ...filled, ...change })).toEqual(errors);
  });

  it.each([
    ['everything needed is there', {}, { submitting: false, alreadyInProject: false }, true],
    ['a send is under way', {}, { submitting: true, alreadyInProject: false }, false],
    ['the person is on the project already', {}, { submitting: false, alreadyInProject: true }, false],
    ['the e-mail is missing', { email: '' }, { submitting: false, alreadyInProject: false }, false],
    ['the first name is blank', { firstName: '  ' }, { submitting: false, alreadyInProject: false }, false],
    ['no organisation is chosen', { organisationId: '' }, { submitting: false, alreadyInProject: false }, false],
    ['no template is chosen', { templateId: '' }, { submitting: false, alreadyInProject: false }, false]
  ])('submitting is allowed when %s: %s', (_, change, state, expected) => {
    expect(canSubmitAccount({ ...filled, ...change }, state)).toBe(expected);
  });

  it('sends trimmed texts under the service’s names', () => {
    expect(accountBody({ ...filled, email: ' ada@example.com ', lastName: ' Lovelace ' })).toEqual({
      email: 'ada@example.com',
      firstName: 'Ada',
      lastName: 'Lovelace',
      jobTitle: '',
      organisationId: 'o2',
      projectPermissionTemplateId: 't1'
    });
  });
});

describe('filling the form from a found person', () => {
  const found = (id: string): LookupResult => ({
    email: 'ada@example.com',
    exists: true,
    alreadyInProject: false,
    user: { id, firstName: 'Ada', lastName: 'Lovelace', jobTitle: 'Engineer' },
    organisationIds: []
  });

  it('fills names and job title once per found person', () => {
    const first = prefillFromLookup({ ...EMPTY_ACCOUNT, email: 'ada@example.com' }, found('u1'), null);
    expect(first.form).toMatchObject({ firstName: 'Ada', lastName: 'Lovelace', jobTitle: 'Engineer' });
    expect(first.filledFor).toBe('u1');

    const edited = { ...first.form, jobTitle: 'Director' };
    expect(prefillFromLookup(edited, found('u1'), first.filledFor).form.jobTitle).toBe('Director');
    expect(prefillFromLookup(edited, found('u2'), first.filledFor)).toMatchObject({ filledFor: 'u2', form: { jobTitle: 'Engineer' } });
  });

  it('leaves the form alone for someone new or no result', () => {
    const form = { ...EMPTY_ACCOUNT, firstName: 'Typed' };
    expect(prefillFromLookup(form, null, null).form).toBe(form);
    expect(prefillFromLookup(form, { ...found('u1'), exists: false }, null).form).toBe(form);
  });
});

describe('the answer to create-and-add', () => {
  it.each([
    ['success', { ok: true, status: 200, body: { success: true, message: 'Ada was added' } }, { done: true, message: 'Ada was added' }],
    ['info', { ok: true, status: 200, body: { success: false, info: true, message: 'Ada is waiting for approval' } }, { done: true, message: 'Ada is waiting for approval' }],
    ['success without words', { ok: true, status: 200, body: { success: true } }, { done: true, message: ACCOUNT_TEXTS.added }],
    ['a refusal', { ok: false, status: 409, body: { success: false, message: 'Email taken' } }, { done: false, message: 'Email taken' }],
    ['a refusal without words', { ok: false, status: 500, body: null }, { done: false, message: 'Failed to add user to project' }]
  ])('%s', (_, reply, outcome) => {
    expect(accountOutcome(reply)).toEqual(outcome);
  });
});
