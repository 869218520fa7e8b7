import { describe, expect, it, vi } from 'vitest';
import type { NewAccount } from '$admin/directory/shared/api';
import {
  MESSAGES,
  accountErrors,
  completeText,
  createAccounts,
  directorBody,
  emptyAccountDraft,
  emptyOrganisationDraft,
  organisationErrors,
  similarText,
  successText,
  type AccountDraft,
  type OrganisationDraft
} from './form';

const validOrganisation = (change: Partial<OrganisationDraft> = {}): OrganisationDraft => ({
  ...emptyOrganisationDraft(),
  name: 'Volt Electrical',
  directorEmail: 'dana@volt.example',
  directorFirstName: 'Dana',
  directorTemplateId: 't1',
  ...change
});

const account = (email: string, change: Partial<AccountDraft> = {}): AccountDraft => ({
  ...emptyAccountDraft(),
  email,
  firstName: 'Sam',
  templateId: 't2',
  ...change
});

describe('the first step', () => {
  it('moves on with the name, the director’s e-mail and first name, and a template', () => {
    expect(organisationErrors(validOrganisation())).toEqual({});
  });

  it.each<[string, Partial<OrganisationDraft>, Partial<Record<keyof OrganisationDraft, string>>]>([
    ['a blank name', { name: '   ' }, { name: MESSAGES.nameRequired }],
    ['a name over 100 characters', { name: 'x'.repeat(101) }, { name: MESSAGES.nameTooLong }],
    ['a description over 500 characters', { description: 'x'.repeat(501) }, { description: MESSAGES.descriptionTooLong }],
    ['a two-character business number', { businessNumber: '1 2' }, { businessNumber: 'Business number must be at least 3 characters' }],
    ['no director e-mail', { directorEmail: '' }, { directorEmail: MESSAGES.emailRequired }],
    ['an e-mail without a domain dot', { directorEmail: 'dana@volt' }, { directorEmail: MESSAGES.emailInvalid }],
    ['an e-mail over 255 characters', { directorEmail: `${'d'.repeat(250)}@v.example` }, { directorEmail: MESSAGES.emailTooLong }],
    ['no director first name', { directorFirstName: ' ' }, { directorFirstName: MESSAGES.firstNameRequired }],
    ['a last name over 100 characters', { directorLastName: 'x'.repeat(101) }, { directorLastName: MESSAGES.lastNameTooLong }],
    ['no template', { directorTemplateId: '' }, { directorTemplateId: MESSAGES.templateRequired }]
  ])('refuses %s', (_, change, errors) => {
    expect(organisationErrors(validOrganisation(change))).toEqual(errors);
  });

  it('sends the fields trimmed, with the business number as typed', () => {
    const draft = validOrganisation({ name: ' Volt ', businessNumber: ' 41 602-118 ', discipline: 'electrician', directorLastName: ' Lee ' });
    expect(directorBody(draft, 'p1')).toEqual({
      organisationName: 'Volt',
      organisationDescription: '',
      businessNumber: '41 602-118',
      discipline: 'electrician',
      directorEmail: 'dana@volt.example',
      directorFirstName: 'Dana',
      directorLastName: 'Lee',
      directorJobTitle: '',
      projectId: 'p1',
      projectPermissionTemplateId: 't1'
    });
  });
});

describe('further accounts', () => {
  it('takes a complete account', () => {
    expect(accountErrors(account('sam@volt.example'), [])).toEqual({});
  });

  it('refuses an address already collected or the director’s, in any case', () => {
    expect(accountErrors(account(' SAM@volt.example '), ['dana@volt.example', 'sam@volt.example'])).toEqual({ email: MESSAGES.emailTwice });
  });

  it('needs an address, a first name and a template', () => {
    expect(accountErrors(account('', { firstName: '', templateId: '' }), [])).toEqual({
      email: MESSAGES.emailRequired,
      firstName: MESSAGES.firstNameRequired,
      templateId: MESSAGES.templateRequired
    });
  });
});

describe('the texts', () => {
  it.each([
    [1, 'Found 1 similar organisation. Consider joining an existing one if appropriate.'],
    [2, 'Found 2 similar organisations. Consider joining an existing one if appropriate.']
  ])('counts %i similar organisation(s)', (count, text) => {
    expect(similarText(count)).toBe(text);
  });

  it('names the organisation in the success text', () => {
    expect(successText('Volt')).toBe('Organisation "Volt" created successfully');
  });

  it('says when some accounts were not added', () => {
    expect(completeText([])).toBe(MESSAGES.allCreated);
    expect(completeText([{ email: 'a@b.c', ok: true, message: '' }])).toBe(MESSAGES.allCreated);
    expect(completeText([{ email: 'a@b.c', ok: true, message: '' }, { email: 'd@e.f', ok: false, message: 'x' }])).toBe(MESSAGES.someFailed);
  });
});

describe('creating the accounts', () => {
  it('posts them one after the other with the new organisation and records each outcome', async () => {
    let running = 0;
    const replies = [
      { ok: true, body: { success: true, message: 'Added' } },
      { ok: true, body: { success: false, info: true, message: 'Already on the project' } },
      { ok: false, body: { success: false, message: 'Email is taken' } },
      { ok: false, body: null }
    ];
    const create = vi.fn(async (_body: NewAccount) => {
      running += 1;
      expect(running).toBe(1);
      await Promise.resolve();
      running -= 1;
      return replies.shift()!;
    });
    const seen: string[] = [];
    const results = await createAccounts(
      [account('a@x.example'), account('b@x.example'), account('c@x.example'), account('d@x.example')],
      'new-org',
      create,
      (result) => seen.push(result.email)
    );
    expect(create.mock.calls.map(([body]) => [body.email, body.organisationId, body.projectPermissionTemplateId])).toEqual([
      ['a@x.example', 'new-org', 't2'],
      ['b@x.example', 'new-org', 't2'],
      ['c@x.example', 'new-org', 't2'],
      ['d@x.example', 'new-org', 't2']
    ]);
    expect(results.map(({ ok, message }) => [ok, message])).toEqual([
      [true, ''],
      [true, ''],
      [false, 'Email is taken'],
      [false, MESSAGES.accountFailed]
    ]);
    expect(seen).toEqual(['a@x.example', 'b@x.example', 'c@x.example', 'd@x.example']);
  });

  it('records "Network error" when a request cannot be sent, and goes on with the rest', async () => {
    const create = vi
      .fn()
      .mockRejectedValueOnce(new TypeError('Failed to fetch'))
      .mockResolvedValueOnce({ ok: true, body: { success: true } });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const results = await createAccounts([account('a@x.example'), account('b@x.example')], 'o', create);
    expect(results).toEqual([
      { email: 'a@x.example', ok: false, message: 'Network error' },
      { email: 'b@x.example', ok: true, message: '' }
    ]);
  });
});
