// How a directory person reads wherever the directory shows one: name, initials, picture, the
// badges of their organisation membership, their template and their induction status.

import { formatDay } from '$foundation/context/dates';
import { resolveUrl } from '$foundation/platform/origin';
import type { DirectoryPerson, InductionStatus } from './api';

type Named = Pick<DirectoryPerson, 'firstName' | 'lastName'>;

const trimmed = (value: string | null | undefined) => (typeof value === 'string' ? value.trim() : '');

/** First and last name joined by one space; "Unknown" when both are empty. */
export function displayName(person: Named | null | undefined): string {
  const name = [trimmed(person?.firstName), trimmed(person?.lastName)].filter(Boolean).join(' ');
  return name || 'Unknown';
}

/** Two letters for a person without a picture: one when only one name exists, "QZ" with none. */
export function initials(person: Named | null | undefined): string {
  const letters = [trimmed(person?.firstName), trimmed(person?.lastName)]
    .filter(Boolean)
    .map((name) => Array.from(name)[0].toUpperCase())
    .join('');
  return letters || 'QZ';
}

/**
 * Where the picture is read from, before the service origin is added: the stored picture's path
 * (preferred), else the URL the service gave, else null. The key goes as one path segment, so a
 * key cannot climb out of the avatar path.
 */
export function avatarPath(person: Pick<DirectoryPerson, 'avatarStorageKey' | 'avatarUrl'> | null | undefined): string | null {
  const key = trimmed(person?.avatarStorageKey);
  if (key) return `/api/settings/account/profile/avatar/${encodeURIComponent(key)}`;
  const url = trimmed(person?.avatarUrl);
  return url || null;
}

/** The picture's address for the page, or null when the initials show instead. */
export function avatarUrl(person: Pick<DirectoryPerson, 'avatarStorageKey' | 'avatarUrl'> | null | undefined): string | null {
  const path = avatarPath(person);
  return path === null ? null : resolveUrl(path);
}

export const NO_ORGANISATION = 'No Organisation';
export const NO_TEMPLATE = 'No template';
export const SITE_WORKER = 'Site Worker';

export function organisationName(person: DirectoryPerson): string {
  return trimmed(person.organisation?.name) || NO_ORGANISATION;
}

export function templateName(person: DirectoryPerson): string {
  return trimmed(person.permissionTemplateName) || NO_TEMPLATE;
}

/** The badge of the person's organisation membership, if it has one. */
export function membershipBadge(status: string | null | undefined): string | null {
  if (status === 'pending') return 'Pending Org Approval';
  if (status === 'unaffiliated') return 'Unaffiliated';
  return null;
}

// ---- induction -------------------------------------------------------------------------------

export type Tone = 'green' | 'emerald' | 'amber' | 'red' | 'grey';

const INDUCTION_LABELS: Record<string, string> = {
  approved: 'Inducted',
  pre_approved: 'Pre-Approved',
  awaiting_approval: 'Awaiting Approval',
  awaiting_induction: 'Awaiting Induction',
  test_failed: 'Test Failed',
  rejected: 'Rejected',
  invalidated: 'Invalidated',
  deactivated: 'Deactivated'
};

const INDUCTION_TONES: Record<string, Tone> = {
  approved: 'green',
  pre_approved: 'emerald',
  awaiting_approval: 'amber',
  awaiting_induction: 'amber',
  rejected: 'red',
  test_failed: 'red'
};

/** The status's label; a status this client does not know is shown as the service sent it. */
export function inductionLabel(status: string): string {
  return Object.hasOwn(INDUCTION_LABELS, status) ? INDUCTION_LABELS[status] : status;
}

export function inductionTone(status: string): Tone {
  return Object.hasOwn(INDUCTION_TONES, status) ? INDUCTION_TONES[status] : 'grey';
}

/**
 * The induction status a person shows: induction workers came in through an induction, so they
 * are inducted; others by their membership's entry, or none.
 */
export function personInductionStatus(person: DirectoryPerson, statuses: Record<string, InductionStatus> | null | undefined): string | null {
  if (person.isInductionWorker) return 'approved';
  const key = person.organisationUserId;
  if (!key || !statuses || !Object.hasOwn(statuses, key)) return null;
  const status = statuses[key]?.status;
  return typeof status === 'string' && status ? status : null;
}

// ---- dates -----------------------------------------------------------------------------------

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const MEDIUM: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' };

/** "3 Mar 2026". A date-only value is that calendar day; an instant is the local day it falls on. */
export function formatJoined(value: string | null | undefined): string {
  const text = trimmed(value);
  if (!text) return '';
  if (DAY.test(text)) return formatDay(text) ?? '';
  const date = new Date(text);
  // Made per call: the viewer's zone is read now, not when the module loaded.
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('en-AU', MEDIUM);
}

// ---- search and the person panel --------------------------------------------------------------

/** The texts the people search matches, case-insensitively. */
export function searchTexts(person: DirectoryPerson): string[] {
  return [
    displayName(person),
    trimmed(person.email),
    trimmed(person.firstName),
    trimmed(person.lastName),
    trimmed(person.organisation?.name),
    trimmed(person.jobTitle),
    trimmed(person.permissionTemplateName)
  ].filter(Boolean);
}

/** The window event any part of a directory page raises to open a person's panel. */
export const VIEW_USER_EVENT = 'view-user';

/** Opens the person's panel on this page. */
export function viewUser(userId: string): void {
  window.dispatchEvent(new CustomEvent(VIEW_USER_EVENT, { detail: userId }));
}

/** The person's id from a `view-user` event: the id itself, or an object carrying it. */
export function userIdOfEvent(event: Event): string | null {
  const detail = (event as CustomEvent<unknown>).detail;
  if (typeof detail === 'string' || typeof detail === 'number') return String(detail) || null;
  if (detail && typeof detail === 'object') {
    const { userId, id } = detail as { userId?: unknown; id?: unknown };
    const value = userId ?? id;
    if (typeof value === 'string' || typeof value === 'number') return String(value) || null;
  }
  return null;
}
