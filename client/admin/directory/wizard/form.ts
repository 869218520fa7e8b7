// The organisation wizard's rules: what each step needs before it moves on, the texts it shows,
// and the bodies it sends. Kept apart from the dialog so the rules can be read and tested alone.

import { businessNumberError } from '$admin/directory/shared/business-number';
import { looksLikeEmail } from '$admin/directory/shared/email-shape';
import type { NewAccount, NewOrganisationWithDirector, SimilarOrganisation } from '$admin/directory/shared/api';

export type WizardStep = 'org-director' | 'worker' | 'review' | 'complete';

export const NAME_MAX = 100;
export const DESCRIPTION_MAX = 500;
export const EMAIL_MAX = 255;
export const PERSON_FIELD_MAX = 100;

export const MESSAGES = {
  nameRequired: 'Organisation name is required',
  nameTooLong: 'Organisation name must be at most 100 characters',
  descriptionTooLong: 'Description must be at most 500 characters',
  emailRequired: 'Email is required',
  emailInvalid: 'Please enter a valid email address',
  emailTooLong: 'Email must be at most 255 characters',
  emailTwice: 'This email has already been added',
  firstNameRequired: 'First name is required',
  firstNameTooLong: 'First name must be at most 100 characters',
  lastNameTooLong: 'Last name must be at most 100 characters',
  jobTitleTooLong: 'Job title must be at most 100 characters',
  templateRequired: 'Permission template is required',
  createFailed: 'Failed to create organisation',
  accountFailed: 'Failed to create account',
  networkError: 'Network error',
  review: 'Review the details below and confirm to create the organisation and accounts.',
  allCreated: 'The organisation and accounts have been created successfully.',
  someFailed: 'The organisation was created but some accounts could not be added.'
} as const;

export interface OrganisationDraft {
  name: string;
  description: string;
  businessNumber: string;
  discipline: string;
  directorEmail: string;
  directorFirstName: string;
  directorLastName: string;
  directorJobTitle: string;
  directorTemplateId: string;
}

export const emptyOrganisationDraft = (): OrganisationDraft => ({
  name: '',
  description: '',
  businessNumber: '',
  discipline: '',
  directorEmail: '',
  directorFirstName: '',
  directorLastName: '',
  directorJobTitle: '',
  directorTemplateId: ''
});

/** One further account collected in the `worker` step. */
export interface AccountDraft {
  email: string;
  firstName: string;
  lastName: string;
  jobTitle: string;
  templateId: string;
}

export const emptyAccountDraft = (): AccountDraft => ({ email: '', firstName: '', lastName: '', jobTitle: '', templateId: '' });

export type FieldErrors<T> = Partial<Record<keyof T, string>>;

const length = (value: string) => [...value.trim()].length;

function emailError(value: string): string | undefined {
  if (value.trim() === '') return MESSAGES.emailRequired;
  if (length(value) > EMAIL_MAX) return MESSAGES.emailTooLong;
  if (!looksLikeEmail(value)) return MESSAGES.emailInvalid;
  return undefined;
}

function firstNameError(value: string): string | undefined {
  if (value.trim() === '') return MESSAGES.firstNameRequired;
  return length(value) > PERSON_FIELD_MAX ? MESSAGES.firstNameTooLong : undefined;
}

const tooLong = (value: string, message: string) => (length(value) > PERSON_FIELD_MAX ? message : undefined);

function compact<T>(errors: FieldErrors<T>): FieldErrors<T> {
  return Object.fromEntries(Object.entries(errors).filter(([, message]) => message)) as FieldErrors<T>;
}

/** The first step's field messages; none means it may move on. */
export function organisationErrors(draft: OrganisationDraft): FieldErrors<OrganisationDraft> {
  return compact<OrganisationDraft>({
    name: draft.name.trim() === '' ? MESSAGES.nameRequired : length(draft.name) > NAME_MAX ? MESSAGES.nameTooLong : undefined,
    description: length(draft.description) > DESCRIPTION_MAX ? MESSAGES.descriptionTooLong : undefined,
    businessNumber: businessNumberError(draft.businessNumber) ?? undefined,
    directorEmail: emailError(draft.directorEmail),
    directorFirstName: firstNameError(draft.directorFirstName),
    directorLastName: tooLong(draft.directorLastName, MESSAGES.lastNameTooLong),
    directorJobTitle: tooLong(draft.directorJobTitle, MESSAGES.jobTitleTooLong),
    directorTemplateId: draft.directorTemplateId === '' ? MESSAGES.templateRequired : undefined
  });
}

const sameAddress = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/**
 * A further account's field messages. An address already collected, or the director's, would
 * only be refused later, after the organisation exists.
 */
export function accountErrors(draft: AccountDraft, taken: readonly string[]): FieldErrors<AccountDraft> {
  const email = emailError(draft.email) ?? (taken.some((address) => sameAddress(address, draft.email)) ? MESSAGES.emailTwice : undefined);
  return compact<AccountDraft>({
    email,
    firstName: firstNameError(draft.firstName),
    lastName: tooLong(draft.lastName, MESSAGES.lastNameTooLong),
    jobTitle: tooLong(draft.jobTitle, MESSAGES.jobTitleTooLong),
    templateId: draft.templateId === '' ? MESSAGES.templateRequired : undefined
  });
}

export const hasErrors = (errors: object) => Object.keys(errors).length > 0;

/** "Found 2 similar organisations. Consider joining an existing one if appropriate." */
export function similarText(count: number): string {
  return `Found ${count} similar organisation${count > 1 ? 's' : ''}. Consider joining an existing one if appropriate.`;
}

/** True when the caller already belongs to the organisation found. */
export const alreadyJoined = (organisation: SimilarOrganisation) => organisation.userIsMember === true || organisation.isMember === true;

export function directorBody(draft: OrganisationDraft, projectId: string): NewOrganisationWithDirector {
  return {
    organisationName: draft.name.trim(),
    organisationDescription: draft.description.trim(),
    businessNumber: draft.businessNumber.trim(),
    discipline: draft.discipline,
    directorEmail: draft.directorEmail.trim(),
    directorFirstName: draft.directorFirstName.trim(),
    directorLastName: draft.directorLastName.trim(),
    directorJobTitle: draft.directorJobTitle.trim(),
    projectId,
    projectPermissionTemplateId: draft.directorTemplateId
  };
}

export function accountBody(draft: AccountDraft, organisationId: string): NewAccount {
  return {
    email: draft.email.trim(),
    firstName: draft.firstName.trim(),
    lastName: draft.lastName.trim(),
    jobTitle: draft.jobTitle.trim(),
    organisationId,
    projectPermissionTemplateId: draft.templateId
  };
}

export const successText = (name: string) => `Organisation "${name}" created successfully`;

export const completeText = (results: readonly AccountResult[]) =>
  results.some((result) => !result.ok) ? MESSAGES.someFailed : MESSAGES.allCreated;

// ---- creating the accounts ---------------------------------------------------------------------

export interface AccountResult {
  email: string;
  ok: boolean;
  /** Why the account was not added; empty when it was. */
  message: string;
}

type CreateReply = { ok: boolean; body: { success?: unknown; info?: unknown; message?: unknown; error?: unknown } | null };

function reason(body: CreateReply['body']): string {
  for (const value of [body?.message, body?.error]) if (typeof value === 'string' && value.trim()) return value;
  return MESSAGES.accountFailed;
}

/**
 * Adds the collected accounts to the new organisation one after the other (the service numbers
 * and mails each invitation in turn), recording each row's outcome. An `info` reply means the
 * person is on the project already, which is what was wanted.
 */
export async function createAccounts(
  accounts: readonly AccountDraft[],
  organisationId: string,
  create: (account: NewAccount) => Promise<CreateReply>,
  onResult?: (result: AccountResult, index: number) => void
): Promise<AccountResult[]> {
  const results: AccountResult[] = [];
  for (const [index, account] of accounts.entries()) {
    let result: AccountResult;
    try {
      const reply = await create(accountBody(account, organisationId));
      const done = reply.ok && (reply.body?.success === true || Boolean(reply.body?.info));
      result = { email: account.email.trim(), ok: done, message: done ? '' : reason(reply.body) };
    } catch (error) {
      console.error('[directory] An account could not be sent:', error);
      result = { email: account.email.trim(), ok: false, message: MESSAGES.networkError };
    }
    results.push(result);
    onResult?.(result, index);
  }
  return results;
}
