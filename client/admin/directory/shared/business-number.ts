// The directory's rule for an optional business number: judged on the cleaned characters, so
// separators typed for readability never count towards the length.

import { BUSINESS_NUMBER_MAX, cleanBusinessNumber } from '$foundation/creation/business-number';

export const BUSINESS_NUMBER_MIN = 3;
export const BUSINESS_NUMBER_TOO_SHORT = 'Business number must be at least 3 characters';
export const BUSINESS_NUMBER_TOO_LONG = 'Business number must be at most 50 characters';

/** The field message for an optional business number, or null when it may be sent. */
export function businessNumberError(value: string | null | undefined): string | null {
  if (!value || value.trim() === '') return null;
  const length = [...cleanBusinessNumber(value)].length;
  if (length < BUSINESS_NUMBER_MIN) return BUSINESS_NUMBER_TOO_SHORT;
  if (length > BUSINESS_NUMBER_MAX) return BUSINESS_NUMBER_TOO_LONG;
  return null;
}
