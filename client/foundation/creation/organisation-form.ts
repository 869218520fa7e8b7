// The new organisation's form: its rules, the search for organisations that already exist, what
// the creation reply means to the user, and the logo's file name.

import { z } from 'zod';
import { env } from '$env/dynamic/public';
import { safeReturnPath } from '$foundation/platform/return-path';
import { BUSINESS_NUMBER_MAX, cleanBusinessNumber } from './business-number';
import type { AccountType } from './steps';

export const TERMS_VERSION = '2026-01';
export const NAME_TOO_SHORT = 'Organisation name must be at least 2 characters.';
export const NAME_TOO_LONG = 'Organisation name must be less than 50 characters.';
export const BUSINESS_NUMBER_TOO_LONG = 'Business number must be less than 50 characters.';
export const IDENTICAL_DETAILS = 'Unable to create organisation with identical details. Please modify the name or business number.';
export const CREATE_FAILED = 'Failed to create organisation';
export const MAIL_PREFIX_LENGTH = 10;

const DEFAULT_WEBSITE_URL = 'https://ostrel.com';

/** Mail prefixes are short upper-case codes of letters and digits, kept so while typing. */
export function cleanMailPrefix(value: string): string {
  return value
    .replace(/[^A-Za-z0-9]/g, '')
    .toUpperCase()
    .slice(0, MAIL_PREFIX_LENGTH);
}

export const organisationNameSchema = z.object({
  name: z.string().trim().min(2, NAME_TOO_SHORT).max(50, NAME_TOO_LONG),
  businessNumber: z
    .string()
    .transform(cleanBusinessNumber)
    .pipe(z.string().max(BUSINESS_NUMBER_MAX, BUSINESS_NUMBER_TOO_LONG))
});

export interface OrganisationDraft {
  name: string;
  businessNumber: string;
  accountType: AccountType;
  discipline: string;
  mailPrefix: string;
}

/** The creation body; a host's discipline and prefix travel with it when they are set. */
export function creationBody(draft: OrganisationDraft) {
  const body: Record<string, string> = {
    name: draft.name.trim(),
    description: '',
    businessNumber: cleanBusinessNumber(draft.businessNumber),
    accountType: draft.accountType,
    termsVersion: TERMS_VERSION
  };
  if (draft.accountType === 'host') {
    if (draft.discipline.trim()) body.discipline = draft.discipline.trim();
    if (draft.mailPrefix.trim()) body.mailPrefix = cleanMailPrefix(draft.mailPrefix);
  }
  return body;
}

/** The query of the search for organisations like the one about to be created. */
export function duplicateSearchQuery(name: string, businessNumber: string): URLSearchParams {
  const query = new URLSearchParams({ name: name.trim(), includeUserOrgs: 'true' });
  const cleaned = cleanBusinessNumber(businessNumber);
  if (cleaned) query.set('businessNumber', cleaned);
  return query;
}

export interface ExistingOrganisation {
  id: string;
  name: string;
  businessNumber?: string | null;
  address?: { city?: string | null; state?: string | null; country?: string | null } | null;
  userIsMember?: boolean;
}

export type DuplicateOutcome = { kind: 'matches'; organisations: ExistingOrganisation[] } | { kind: 'none'; failed: boolean };

/**
 * What the search found. A search that failed must not stop the user creating their
 * organisation: it counts as finding nothing, and says it failed so the page can tell them.
 */
export function duplicateOutcome(reply: { ok: boolean; body: unknown } | null): DuplicateOutcome {
  const body = reply?.body as { success?: unknown; organisations?: unknown } | null | undefined;
  if (!reply?.ok || body?.success !== true) return { kind: 'none', failed: true };
  const organisations = Array.isArray(body.organisations)
    ? (body.organisations as ExistingOrganisation[]).filter((entry) => entry && typeof entry.id === 'string')
    : [];
  return organisations.length > 0 ? { kind: 'matches', organisations } : { kind: 'none', failed: false };
}

export function matchAddress(match: ExistingOrganisation): string {
  return [match.address?.city, match.address?.state, match.address?.country].filter((part) => part && part.trim()).join(', ');
}

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

export type CreationResult = { ok: true; id: string } | { ok: false; message: string };

/**
 * Reads the creation reply. A conflict means an organisation with the same name and business
 * number exists; other failures give the service's words, or the body itself when it is not JSON.
 */
interface CreationReply {
  success?: unknown;
  data?: { id?: unknown } | null;
  message?: unknown;
  error?: unknown;
}

function parseReply(text: string): CreationReply | null {
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed && typeof parsed === 'object' ? (parsed as CreationReply) : null;
  } catch {
    return null;
  }
}

export function creationResult(status: number, text: string): CreationResult {
  const body = parseReply(text);
  if (status === 409) return { ok: false, message: IDENTICAL_DETAILS };
  if (status >= 200 && status < 300) {
    const id = body?.success === true ? body.data?.id : undefined;
    return nonEmpty(id) ? { ok: true, id } : { ok: false, message: CREATE_FAILED };
  }
  if (nonEmpty(body?.message)) return { ok: false, message: body.message };
  if (nonEmpty(body?.error)) return { ok: false, message: body.error };
  if (body === null && nonEmpty(text) && text.length <= 200) return { ok: false, message: text.trim() };
  return { ok: false, message: CREATE_FAILED };
}

/** Logos keep their kind in the name; anything but PNG and WebP (the cropped JPEG too) is a JPEG. */
export function logoFileName(type: string): string {
  if (type === 'image/png') return 'logo.png';
  if (type === 'image/webp') return 'logo.webp';
  return 'logo.jpg';
}

/** A replaced logo keeps its address pattern; the query makes the page fetch it again. */
export function freshLogoUrl(url: string, now = Date.now()): string {
  return `${url}${url.includes('?') ? '&' : '?'}t=${now}`;
}

export interface OfficeAddress {
  streetAddress1: string;
  city: string;
  state: string;
  postalCode: string;
  country: string;
}

/** The office is saved only when it says where the office is. */
export function officeWorthSaving(address: OfficeAddress): boolean {
  return [address.streetAddress1, address.city, address.country].some((part) => part.trim() !== '');
}

export function officeBody(address: OfficeAddress) {
  return {
    name: 'Main Office',
    streetAddress1: address.streetAddress1.trim(),
    city: address.city.trim(),
    state: address.state.trim(),
    postalCode: address.postalCode.trim(),
    country: address.country.trim()
  };
}

/** The service's terms, on the public website the build names. */
export function termsUrl(settings: Record<string, string | undefined> = env): string {
  const website = settings.PUBLIC_WEBSITE_URL?.trim() || DEFAULT_WEBSITE_URL;
  return `${website.replace(/\/+$/, '')}/terms`;
}

/** Where finishing or cancelling goes: a local `returnTo` of the address, never another site. */
export function returnTarget(query: URLSearchParams): string | null {
  const path = safeReturnPath(query.get('returnTo'), '');
  return path === '' ? null : path;
}
