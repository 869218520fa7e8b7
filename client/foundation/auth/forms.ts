// The sign-in forms' rules and the way a failure, ours or the service's, lands on a field.
// Every rule keeps its order: the first failing message of a field is the one the user sees.

import { z } from 'zod';

export const INVALID_EMAIL = 'Invalid email address';
export const NETWORK_ERROR = 'Network error. Please try again.';

const length = z.string().min(8, 'Password must be at least 8 characters');
const withLetterCases = length
  .regex(/[A-Z]/, 'Password must contain at least one uppercase letter')
  .regex(/[a-z]/, 'Password must contain at least one lowercase letter')
  .regex(/[0-9]/, 'Password must contain at least one number');

/** New passwords on sign-up and sign-in. */
export const passwordRule = withLetterCases.regex(
  /[^A-Za-z0-9]/,
  'Password must contain at least one special character'
);
/** The reset form asks for everything but the special character. */
export const resetPasswordRule = withLetterCases;

const email = z.email(INVALID_EMAIL);

export const signInSchema = z.object({ email, password: passwordRule });

export const newPasswordSchema = z
  .object({ password: resetPasswordRule, confirmPassword: z.string() })
  // Reported even while the password itself still breaks the rule.
  .refine((form) => form.password === form.confirmPassword, {
    message: "Passwords don't match",
    path: ['confirmPassword'],
    when: () => true
  });

export const verificationSchema = z.object({ token: z.string().length(6, 'Verification code must be 6 digits') });

export const forgotPasswordSchema = z.object({ email });

const personName = z.string().trim().min(2, 'Must be at least 2 characters');
export const profileNameSchema = z.object({ firstName: personName, lastName: personName });

/** Field name to its messages, in the order they were found. */
export type FieldErrors = Record<string, string[]>;

/** Runs a schema; null when the values pass, else each failing field's messages. */
export function validate(schema: z.ZodType, values: unknown): FieldErrors | null {
  const result = schema.safeParse(values);
  if (result.success) return null;
  const errors: FieldErrors = {};
  for (const issue of result.error.issues) {
    const field = String(issue.path[0] ?? '');
    (errors[field] ??= []).push(issue.message);
  }
  return errors;
}

/** The addresses the service matches are lower case; spaces around a pasted address are noise. */
export function normaliseEmail(value: string): string {
  return value.trim().toLowerCase();
}

/** One message per field: the first of each list. */
export function firstMessages(errors: FieldErrors): Record<string, string> {
  const first: Record<string, string> = {};
  for (const [field, messages] of Object.entries(errors)) {
    if (messages.length > 0) first[field] = messages[0];
  }
  return first;
}

/** What an auth call answered with when it failed. */
export interface FailureReply {
  success?: unknown;
  error?: unknown;
  message?: unknown;
  form?: { errors?: Record<string, unknown> };
}

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

/**
 * Places a failed reply's words on the form: each field of `form.errors` gets its first message,
 * a field the form does not show hands its message to `fallbackField`, and a reply with only an
 * `error` shows it there too.
 */
export function replyFieldErrors(reply: FailureReply | null | undefined, fields: string[], fallbackField: string): Record<string, string> {
  const shown: Record<string, string> = {};
  const formErrors = reply?.form?.errors;
  if (formErrors && typeof formErrors === 'object') {
    for (const [field, messages] of Object.entries(formErrors)) {
      const first = Array.isArray(messages) ? messages.find(nonEmpty) : nonEmpty(messages) ? messages : undefined;
      if (!first) continue;
      const target = fields.includes(field) ? field : fallbackField;
      shown[target] ??= first;
    }
  }
  if (Object.keys(shown).length > 0) return shown;
  const text = nonEmpty(reply?.error) ? reply.error : nonEmpty(reply?.message) ? reply.message : 'Something went wrong. Please try again.';
  return { [fallbackField]: text };
}
