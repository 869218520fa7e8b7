// The "Create Account" form: its rules, when it may be sent, what a found person fills in, and
// how the service's answer is read.

import { errorText } from '$foundation/api/messages';
import type { NewAccount, Reply } from '../shared/api';
import { looksLikeEmail } from '../shared/email-shape';
import type { LookupResult } from '../shared/lookup.svelte';

export interface AccountForm {
  email: string;
  firstName: string;
  lastName: string;
  jobTitle: string;
  organisationId: string;
  templateId: string;
}

export type AccountErrors = Partial<Record<keyof AccountForm, string>>;

export const EMPTY_ACCOUNT: AccountForm = { email: '', firstName: '', lastName: '', jobTitle: '', organisationId: '', templateId: '' };

export const EMAIL_MAX = 255;
export const NAME_MAX = 100;

export const ACCOUNT_TEXTS = {
  emailRequired: 'Email is required',
  emailInvalid: 'Enter a valid email address',
  emailTooLong: `Email must be at most ${EMAIL_MAX} characters`,
  firstNameRequired: 'First name is required',
  firstNameTooLong: `First name must be at most ${NAME_MAX} characters`,
  lastNameTooLong: `Last name must be at most ${NAME_MAX} characters`,
  jobTitleTooLong: `Job title must be at most ${NAME_MAX} characters`,
  organisationRequired: 'Organisation is required',
  templateRequired: 'Permission template is required',
  failed: 'Failed to add user to project',
  added: 'User added to project successfully'
} as const;

/** The field messages of the form as it stands; empty when it may be sent. */
export function validateAccount(form: AccountForm): AccountErrors {
  const errors: AccountErrors = {};
  const email = form.email.trim();
  if (!email) errors.email = ACCOUNT_TEXTS.emailRequired;
  else if (email.length > EMAIL_MAX) errors.email = ACCOUNT_TEXTS.emailTooLong;
  else if (!looksLikeEmail(email)) errors.email = ACCOUNT_TEXTS.emailInvalid;
  const firstName = form.firstName.trim();
  if (!firstName) errors.firstName = ACCOUNT_TEXTS.firstNameRequired;
  else if (firstName.length > NAME_MAX) errors.firstName = ACCOUNT_TEXTS.firstNameTooLong;
  if (form.lastName.trim().length > NAME_MAX) errors.lastName = ACCOUNT_TEXTS.lastNameTooLong;
  if (form.jobTitle.trim().length > NAME_MAX) errors.jobTitle = ACCOUNT_TEXTS.jobTitleTooLong;
  if (!form.organisationId) errors.organisationId = ACCOUNT_TEXTS.organisationRequired;
  if (!form.templateId) errors.templateId = ACCOUNT_TEXTS.templateRequired;
  return errors;
}

/**
 * The submit button works only while nothing is being sent, the required fields are filled and
 * the person is not on the project already.
 */
export function canSubmitAccount(form: AccountForm, state: { submitting: boolean; alreadyInProject: boolean }): boolean {
  if (state.submitting || state.alreadyInProject) return false;
  return [form.email, form.firstName, form.organisationId, form.templateId].every((value) => value.trim() !== '');
}

/**
 * A found person's names and job title go into the form once per found person, so what the
 * user then types over them stays.
 */
export function prefillFromLookup(
  form: AccountForm,
  result: LookupResult | null,
  filledFor: string | null
): { form: AccountForm; filledFor: string | null } {
  const user = result?.exists ? result.user : null;
  if (!user || user.id === filledFor) return { form, filledFor };
  return {
    form: { ...form, firstName: user.firstName ?? '', lastName: user.lastName ?? '', jobTitle: user.jobTitle ?? '' },
    filledFor: user.id
  };
}

export function accountBody(form: AccountForm): NewAccount {
  return {
    email: form.email.trim(),
    firstName: form.firstName.trim(),
    lastName: form.lastName.trim(),
    jobTitle: form.jobTitle.trim(),
    organisationId: form.organisationId,
    projectPermissionTemplateId: form.templateId
  };
}

export type AccountOutcome = { done: true; message: string } | { done: false; message: string };

/** `success` and `info` both put the person on the project; anything else failed. */
export function accountOutcome(reply: Reply<{ info?: unknown }>): AccountOutcome {
  const body = reply.body;
  const message = typeof body?.message === 'string' && body.message.trim() ? body.message : '';
  if (reply.ok && (body?.success === true || body?.info === true)) return { done: true, message: message || ACCOUNT_TEXTS.added };
  return { done: false, message: errorText(body, ACCOUNT_TEXTS.failed) };
}
