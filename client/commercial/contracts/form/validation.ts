// Field rules shared by contract creation and the settings overview: one text per rule, so both
// pages say the same thing and the service's refusals read alike.

export const TITLE_TOO_SHORT = 'Title must be at least 2 characters.';
export const TITLE_TOO_LONG = 'Title must be at most 200 characters.';
export const TYPE_REQUIRED = 'Please select a contract type';
export const STATUS_REQUIRED = 'Please select a contract status';
export const ORGANISATION_REQUIRED = 'Please select a contracted organisation';
export const CONTACT_REQUIRED = 'Please select at least one contact';
export const INVALID_DATE = 'Please select a valid date.';
export const PAYMENT_TERMS_DAYS_INVALID = 'Payment terms days must be a positive whole number';
export const WARRANTY_INVALID = 'Warranty period must be a positive whole number';
export const CLAIM_START_INVALID = 'Claim starting number must be a positive whole number';

export const TITLE_MAX = 200;
export const DESCRIPTION_MAX = 1000;
export const PAYMENT_TERMS_MAX = 500;
export const NOTES_MAX = 1000;

/** A title is 2 to 200 characters once the surrounding spaces are gone. */
export function validateTitle(text: string | null | undefined): string | undefined {
  const title = (text ?? '').trim();
  if (title.length < 2) return TITLE_TOO_SHORT;
  if (title.length > TITLE_MAX) return TITLE_TOO_LONG;
  return undefined;
}

/** An optional whole number of at least 1; empty passes (the field is then sent as null). */
export function positiveWholeNumber(text: string | number | null | undefined, message: string): string | undefined {
  const value = text === null || text === undefined ? '' : String(text).trim();
  if (value === '') return undefined;
  if (!/^\d+$/.test(value) || Number(value) < 1 || !Number.isSafeInteger(Number(value))) return message;
  return undefined;
}

/** The whole number an optional field holds, or null when empty (only after it validated). */
export function wholeNumberOrNull(text: string | number | null | undefined): number | null {
  const value = text === null || text === undefined ? '' : String(text).trim();
  return value === '' ? null : Number(value);
}

/** An optional `YYYY-MM-DD` that names a real calendar day; empty passes. */
export function validDate(text: string | null | undefined): string | undefined {
  const value = (text ?? '').trim();
  if (value === '') return undefined;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return INVALID_DATE;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  const real = date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
  return real && year >= 1900 ? undefined : INVALID_DATE;
}

/** A currency code as typed: letters only, upper case, at most five; empty means AUD. */
export function currencyCode(text: string | null | undefined): string {
  const code = (text ?? '').replace(/[^a-z]/gi, '').toUpperCase().slice(0, 5);
  return code || 'AUD';
}
