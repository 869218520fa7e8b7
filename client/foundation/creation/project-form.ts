// The new project's form: name, value and currency, then the optional details with their dates.

export const PROJECT_NAME_REQUIRED = 'Project name is required.';
export const PROJECT_NAME_TOO_SHORT = 'Project name must be at least 2 characters.';
export const PROJECT_NAME_TOO_LONG = 'Project name must be less than 50 characters.';
export const INVALID_DATE = 'Please select a valid date.';
export const END_BEFORE_START = 'End date cannot be before start date';
export const DEFAULT_CURRENCY = 'AUD';
export const PROJECT_VALUE_LENGTH = 50;
export const PROJECT_CODE_LENGTH = 50;
export const DESCRIPTION_LENGTH = 500;

/** The currencies offered first; the service accepts any code of up to five letters. */
export const CURRENCIES: readonly string[] = [
  'AUD',
  'NZD',
  'USD',
  'CAD',
  'GBP',
  'EUR',
  'SGD',
  'HKD',
  'JPY',
  'CNY',
  'INR',
  'MYR',
  'IDR',
  'PHP',
  'THB',
  'FJD',
  'PGK',
  'ZAR',
  'AED',
  'SAR',
  'QAR',
  'CHF',
  'SEK',
  'NOK',
  'DKK'
];

/** The first problem with a project name, or null when it may be sent. */
export function projectNameError(name: string): string | null {
  const trimmed = name.trim();
  if (trimmed === '') return PROJECT_NAME_REQUIRED;
  if (trimmed.length < 2) return PROJECT_NAME_TOO_SHORT;
  if (trimmed.length > 50) return PROJECT_NAME_TOO_LONG;
  return null;
}

/** A typed amount as a number: grouping commas, spaces and a leading currency sign are ignored. */
export function parseAmount(raw: string): number | null {
  const compact = raw.trim().replace(/[\s,]/g, '');
  const match = /^(-?)[^\d.-]{0,3}(-?)(\d+(?:\.\d*)?|\.\d+)$/.exec(compact);
  if (!match) return null;
  const negative = match[1] === '-' || match[2] === '-';
  const value = Number(match[3]);
  if (!Number.isFinite(value)) return null;
  return negative ? -value : value;
}

/**
 * The value as the field shows it while not being edited: in its own currency, sign kept. Text
 * that is not an amount, or a code the platform cannot format, shows as typed.
 */
export function formatProjectValue(raw: string, currency: string, locale = 'en-AU'): string {
  const amount = parseAmount(raw);
  if (amount === null) return raw;
  try {
    return new Intl.NumberFormat(locale, { style: 'currency', currency }).format(amount);
  } catch {
    return raw;
  }
}

/** The value as sent: null when empty, the plain number when it is one, else the typed text. */
export function projectValueText(raw: string): string | null {
  const trimmed = raw.trim();
  if (trimmed === '') return null;
  const amount = parseAmount(trimmed);
  return (amount === null ? trimmed : String(amount)).slice(0, PROJECT_VALUE_LENGTH);
}

export function currencyCode(value: string): string {
  const code = value.trim().toUpperCase();
  return /^[A-Z]{1,5}$/.test(code) ? code : DEFAULT_CURRENCY;
}

/** A real calendar day written `YYYY-MM-DD`; worked out without time zones. */
export function isCalendarDate(value: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1) return false;
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  const days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
  return day <= days;
}

export interface ProjectDetails {
  projectCode: string;
  description: string;
  projectStartDate: string;
  projectEndDate: string;
}

export type DetailErrors = Partial<Record<keyof ProjectDetails, string>>;

/** Each date empty or real, and the end not before the start (the message sits on the end). */
export function projectDetailErrors(details: ProjectDetails): DetailErrors {
  const errors: DetailErrors = {};
  const start = details.projectStartDate.trim();
  const end = details.projectEndDate.trim();
  if (start && !isCalendarDate(start)) errors.projectStartDate = INVALID_DATE;
  if (end && !isCalendarDate(end)) errors.projectEndDate = INVALID_DATE;
  // Same-length ISO days compare as text in calendar order.
  else if (end && start && isCalendarDate(start) && end < start) errors.projectEndDate = END_BEFORE_START;
  return errors;
}

export function detailsGiven(details: ProjectDetails): boolean {
  return Object.values(details).some((value) => value.trim() !== '');
}

/** The details as sent: empty text becomes null. */
export function projectDetailsBody(details: ProjectDetails): Record<keyof ProjectDetails, string | null> {
  const orNull = (value: string) => (value.trim() === '' ? null : value.trim());
  return {
    projectCode: orNull(details.projectCode),
    description: orNull(details.description),
    projectStartDate: orNull(details.projectStartDate),
    projectEndDate: orNull(details.projectEndDate)
  };
}
