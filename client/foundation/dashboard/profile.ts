// How complete the user's profile is, for the card that asks them to finish it.

import type { User } from '$foundation/auth/user';

export const PROFILE_FIELDS = [
  { key: 'firstName', label: 'First name' },
  { key: 'lastName', label: 'Last name' },
  { key: 'phoneNumber', label: 'Phone number' },
  { key: 'dateOfBirth', label: 'Date of birth' }
] as const satisfies readonly { key: keyof User; label: string }[];

export interface ProfileCompleteness {
  /** Whole percent, 0 to 100. */
  percent: number;
  /** Labels of the fields still empty, in the card's order. */
  missing: string[];
}

function filled(value: unknown): boolean {
  return typeof value === 'string' && value.trim() !== '';
}

export function profileCompleteness(user: Partial<User> | null | undefined): ProfileCompleteness {
  const missing = PROFILE_FIELDS.filter(({ key }) => !filled(user?.[key])).map(({ label }) => label);
  const count = PROFILE_FIELDS.length - missing.length;
  return { percent: Math.round((count / PROFILE_FIELDS.length) * 100), missing };
}

/** The card shows for a known user whose profile is incomplete and who has not dismissed it. */
export function showsProfileCard(user: Partial<User> | null | undefined, dismissed: boolean | undefined): boolean {
  if (!user || dismissed === true) return false;
  return profileCompleteness(user).percent < 100;
}
