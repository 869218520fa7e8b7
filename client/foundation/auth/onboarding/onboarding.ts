// The first-run wizard's steps and the small rules around them.

import type { Application } from '../api';

export type StepId = 'name' | 'details' | 'organisation' | 'welcome';

export interface WizardStep {
  id: StepId;
  title: string;
  description: string;
  optional?: boolean;
}

export const WIZARD_STEPS: readonly WizardStep[] = [
  { id: 'name', title: 'Name', description: 'Tell us who you are' },
  { id: 'details', title: 'Details', description: 'Optional profile information', optional: true },
  { id: 'organisation', title: 'Organisation', description: 'Join or create an organisation', optional: true },
  { id: 'welcome', title: 'Welcome', description: "You're all set!" }
];

/** The step the address asks for (`?step=organisation`), else the first. */
export function startingStep(query: URLSearchParams): number {
  const index = WIZARD_STEPS.findIndex((step) => step.id === query.get('step'));
  return index < 0 ? 0 : index;
}

/** Leaving these steps forward saves what was entered so far. */
export function savesOnLeaving(step: StepId): boolean {
  return step === 'name' || step === 'details';
}

export function pendingApplications(applications: Application[] | undefined): Application[] {
  return (applications ?? []).filter((application) => application.status === 'pending');
}

/**
 * The organisation wizard, shown inside this one, comes back to the organisation step. A `plan`
 * the first-run wizard was opened with travels on, so the account type the user came for is
 * preselected.
 */
export function createOrganisationHref(plan?: string | null): string {
  const query = new URLSearchParams({ returnTo: '/onboarding?step=organisation', inline: 'true' });
  if (plan) query.set('plan', plan);
  return `/add-org?${query}`;
}

/** Profile photos keep their kind in the name; anything but PNG and WebP is sent as JPEG. */
export function avatarFileName(type: string): string {
  if (type === 'image/png') return 'avatar.png';
  if (type === 'image/webp') return 'avatar.webp';
  return 'avatar.jpg';
}

/** A new photo at the same address: the query makes the page load it again. */
export function freshImageUrl(url: string, now = Date.now()): string {
  return `${url}${url.includes('?') ? '&' : '?'}t=${now}`;
}

/** Enter moves the wizard on, except on a button (which acts itself) or inside a dialog. */
export function enterAdvances(event: Pick<KeyboardEvent, 'key' | 'target' | 'defaultPrevented' | 'isComposing'>): boolean {
  if (event.key !== 'Enter' || event.defaultPrevented || event.isComposing) return false;
  const target = event.target as Element | null;
  if (!target || typeof target.closest !== 'function') return true;
  return !target.closest('button, a, textarea, select, [role="dialog"], [role="button"]');
}
